// Stand-in until this screen lands.
#include "scores/high_score_file.h"

void EnsureHighScoreFile() {}
void RecordHighScore() {}
