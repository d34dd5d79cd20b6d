#pragma once

// The program: start-up sequence in text mode, title, then the main loop.
void RunMorlex();
// Start-up up to and including the sound question.
void RunStartUp();
// The main loop, without end.
void RunMainLoop();
