#pragma once

void EnsureHighScoreFile();
void RecordHighScore();
