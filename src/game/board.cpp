// Stand-in until this screen lands.
#include "game/board.h"

void NewGame() {}
void CountAdjacentMines(int, int) {}
void FloodRevealPass() {}
void CheckWin() {}
