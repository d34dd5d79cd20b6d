#pragma once

// The board grids and their rules.
void NewGame();
void CountAdjacentMines(int column, int row);
void FloodRevealPass();
void CheckWin();
