/*
 * Runs one game from its first click to its end. PlayGame waits for the mouse, finds the cell
 * under the pointer and hands the click on: the left button uncovers a cell or, off the board,
 * opens the menu, and the right button sets or removes a flag. The handlers hide the pointer
 * before they draw on the board. mineGrid says where the mines are, viewGrid what each cell shows,
 * and gameState tells whether the game goes on.
 */
#include "game/play.h"

#include <cmath>
#include <string>

#include "app/game_files.h"
#include "app/globals.h"
#include "game/board.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "sound/wave.h"
#include "ui/high_score_update.h"
#include "ui/menu.h"
#include "ui/pointer.h"
#include "ui/result.h"

namespace {

// The cell under the pointer: its top-left pixel and its grid position.
struct PointedCell {
  int x = 0, y = 0;
  int column = 0, row = 0;
  bool onBoard = false;
};

PointedCell CellUnderPointer() {
  const float x = PointerX();
  const float y = PointerY();
  PointedCell cell;
  // Cells are 10 pixels square. For example, x = 57 gives 5.7, floored to 5, so the cell starts at
  // pixel 50 and lies in column 5.
  cell.x = static_cast<int>(std::floor(x / 10)) * 10;
  cell.y = static_cast<int>(std::floor(y / 10)) * 10;
  cell.column = cell.x / 10;
  cell.row = cell.y / 10;
  // Admits columns 1 to 30 and rows 1 to 18 only. The handlers index the grids just for such
  // cells, which keeps them inside the border ring.
  cell.onBoard = cell.x >= 10 && cell.x < 310 && cell.y >= 10 && cell.y < 190;
  return cell;
}

void DrawFlag(int x, int y) {
  SetPixel(x + 5, y + 7, 0);
  DrawPath(x + 5, y + 7, "c0rllru4c4ulldr");
}

// Uncovers a safe cell, whatever it showed before, and floods from a zero.
void RevealCell(const PointedCell& cell) {
  PlayWave(dataPath + kRevealSound);
  CountAdjacentMines(cell.column, cell.row);
  DrawText(cell.x + 2, cell.y + 2, std::to_string(adjacentCount),
           adjacentCount);
  viewGrid[cell.column][cell.row] = adjacentCount;
  if (adjacentCount != 0) return;
  // Repeats whole passes, clearing the counter before each, until a pass leaves it at 0.
  do {
    revealedInPass = 0;
    FloodRevealPass();
  } while (revealedInPass != 0);
}

// Returns true when the game has ended (lost, won or abandoned).
bool LeftClick(const PointedCell& cell) {
  MouseCursor(0);
  if (cell.onBoard) {
    FillBox(cell.x, cell.y, cell.x + 9, cell.y + 9, 0);
    if (mineGrid[cell.column][cell.row] != 0) {
      DrawText(cell.x + 2, cell.y + 2, "X", 12);
      PlayWave(dataPath + kLostSound);
      ShowResult("Game Over!", "You lost.");
      return true;
    }
    RevealCell(cell);
  } else {
    // The game's picture waits on page 1 while the menu covers it.
    CopyPage(0, 1);
    MenuLoop();
    // A gameState of 0 means that play goes on, so the picture is brought back; with 1 or 2 this
    // game is over and RunMainLoop acts on the value.
    if (gameState > 0) return true;
    CopyPage(1, 0);
  }
  // Without this wait, moving the mouse with the button still down would count as another click.
  WaitMouseRelease();
  CheckWin();
  if (gameState == 1) {
    PlayWave(dataPath + kWonSound);
    ShowResult("Congrats!", "You Won.");
    RecordHighScore();
    return true;
  }
  MouseCursor(1);
  return false;
}

void RightClick(const PointedCell& cell) {
  PlayWave(dataPath + kRevealSound);
  MouseCursor(0);
  if (cell.onBoard) {
    // A reference, so the assignments below change the grid itself. 9 is a covered cell and 10 a
    // flagged one; an uncovered cell holds its mine count and is left alone.
    std::int16_t& view = viewGrid[cell.column][cell.row];
    if (view == 9) {
      view = 10;
      DrawFlag(cell.x, cell.y);
    } else if (view == 10) {
      view = 9;
      DrawRaisedBox(cell.x, cell.y, cell.x + 9, cell.y + 9, 7);
    }
  }
  WaitMouseRelease();
  MouseCursor(1);
}

}  // namespace

void PlayGame() {
  MouseCursor(1);
  gameClock = pc::TimeOfDay();
  for (;;) {
    WaitMouseChange();
    const PointedCell cell = CellUnderPointer();
    if (mouseButtons == 1) {
      if (LeftClick(cell)) return;
    } else if (mouseButtons == 2) {
      RightClick(cell);
    }
  }
}
