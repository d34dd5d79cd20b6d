#pragma once

// After a won game: asks for the winner's name when the time beats the
// stored record for mineCount, and stores the new record.
void RecordHighScore();

// Tells the player, once a run, that the high-score file cannot be written:
// one line across the bottom of the screen. True when the line was drawn
// now.
bool ReportHighScoreFault();
