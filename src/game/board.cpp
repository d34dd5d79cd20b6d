/*
 * Sets up the board and applies its rules on two grids: mineGrid marks the mines, and viewGrid
 * holds what a cell shows, a neighbour count when uncovered, 9 when covered and 10 when flagged.
 * Cells are drawn as the grids change, so picture and grids stay in step.
 */
#include "game/board.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/globals.h"
#include "app/random.h"
#include "gfx/draw.h"
#include "gfx/font.h"

namespace {
constexpr int kColumns = 30;
constexpr int kRows = 18;

// A random board coordinate from 1 to `size`.
int RandomCoordinate(int size) {
  // Random stays below 1, so with size 30 a draw of 0 gives 1 and a draw of 0.99 gives 29 + 1 =
  // 30.
  return static_cast<int>(std::floor(Random() * static_cast<float>(size))) + 1;
}
}  // namespace

void NewGame() {
  std::memset(viewGrid, 0, sizeof viewGrid);
  std::memset(mineGrid, 0, sizeof mineGrid);
  gameState = 0;

  // The first game keeps its freshly drawn board on page 2, and later games copy it back instead
  // of drawing 540 cells again.
  if (boardSaved == 1) {
    CopyPage(2, 0);
  } else {
    DrawRaisedBox(0, 0, 319, 199, 0);
    for (int x = 10; x <= 300; x += 10)
      for (int y = 10; y <= 180; y += 10) DrawRaisedBox(x, y, x + 9, y + 9, 7);
    boardSaved = 1;
    CopyPage(0, 2);
  }

  std::fill(&viewGrid[0][0], &viewGrid[0][0] + 32 * 20, std::int16_t{9});

  // An occupied cell is simply drawn again; the column is drawn first.
  int placed = 0;
  // Ends only for a mineCount from 1 to 540, the number of cells, because the test follows the
  // first placement.
  do {
    const int c = RandomCoordinate(kColumns);
    const int r = RandomCoordinate(kRows);
    if (mineGrid[c][r] == 0) {
      mineGrid[c][r] = 1;
      ++placed;
    }
  } while (placed != mineCount);
}

// The square includes the cell itself, which adds nothing when that cell is safe.
void CountAdjacentMines(int column, int row) {
  adjacentCount = 0;
  for (int a = column - 1; a <= column + 1; ++a)
    for (int b = row - 1; b <= row + 1; ++b)
      if (mineGrid[a][b] == 1) ++adjacentCount;
}

void FloodRevealPass() {
  // The scan sees its own changes: a zero uncovered here is expanded later in
  // the same pass when the scan reaches it.
  for (int x = 1; x <= kColumns; ++x)
    for (int y = 1; y <= kRows; ++y) {
      if (viewGrid[x][y] != 0) continue;
      for (int a = x - 1; a <= x + 1; ++a)
        for (int b = y - 1; b <= y + 1; ++b) {
          // The border ring also holds 9, so it has to be excluded by position; flagged cells hold
          // 10 and stay as they are.
          if (viewGrid[a][b] != 9 || a == 0 || b == 0 || a == kColumns + 1 ||
              b == kRows + 1)
            continue;
          FillBox(10 * a, 10 * b, 10 * a + 9, 10 * b + 9, 0);
          CountAdjacentMines(a, b);
          viewGrid[a][b] = adjacentCount;
          // A zero uncovered behind the scan waits for another pass, so the caller repeats until a
          // pass leaves this at 0.
          ++revealedInPass;
          DrawText(10 * a + 2, 10 * b + 2, std::to_string(adjacentCount),
                   adjacentCount);
        }
    }
}

// With 80 mines, 77 covered cells and 3 flags on mines add up to 80 and set gameState to 1.
void CheckWin() {
  int n = 0;
  for (int x = 1; x <= kColumns; ++x)
    for (int y = 1; y <= kRows; ++y)
      if (viewGrid[x][y] == 9 || (viewGrid[x][y] == 10 && mineGrid[x][y] == 1))
        ++n;
  if (n == mineCount) gameState = 1;
}
