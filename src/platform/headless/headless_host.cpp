// The headless host: scripted input, a clock the test moves, captured frames and sound.
