// Stand-in until this screen lands.
#include "ui/high_scores.h"

void ShowHighScores() {}
