// Scripts of a player's steps and what a test or a benchmark knows of a
// board: the parts of the game's test helpers that need no test framework.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/globals.h"

namespace support {

// A player script. Every player step is preceded by a pause of no time, so
// that the first poll of each mouse wait, which only notes the state, never
// swallows a step. Positions with x a multiple of 4 and y a multiple of 8
// keep the mouse wait from returning without a change.
class Script {
 public:
  Script& Move(double x, double y) { return Step("move", x, y); }
  Script& Press(const char* buttons = "left") {
    return Step(std::string("press ") + buttons);
  }
  Script& Release() { return Step("release"); }
  Script& Click(double x, double y) { return Move(x, y).Press().Release(); }
  Script& RightClick(double x, double y) {
    return Move(x, y).Press("right").Release();
  }
  Script& Key(const std::string& key) { return Step("key " + key); }
  Script& Wait(double seconds) {
    std::ostringstream line;
    line << "wait " << seconds;
    return Step(line.str());
  }
  Script& Snap(const std::string& name) {
    text_ += "snap " + name + "\n";
    return *this;
  }
  const std::string& Text() const { return text_; }

 private:
  Script& Step(const std::string& verb, double x, double y) {
    std::ostringstream line;
    line << verb << " " << x << " " << y;
    return Step(line.str());
  }
  Script& Step(const std::string& line) {
    text_ += "wait 0\n" + line + "\n";
    return *this;
  }
  std::string text_;
};

// A board as the player sees it, one character per cell, columns 1..30 of
// rows 1..18: '.' covered, 'F' flagged, a digit uncovered with that count,
// 'X' the mine that lost the game.
using View = std::vector<std::string>;

inline View CoveredView() { return View(18, std::string(30, '.')); }

// What the test knows of the mines, and the view that uncovering a cell
// leads to, found by a breadth-first walk over zero cells.
struct Minefield {
  bool mine[32][20] = {};

  static Minefield FromGrid() {
    Minefield field;
    for (int c = 0; c < 32; ++c)
      for (int r = 0; r < 20; ++r) field.mine[c][r] = mineGrid[c][r] == 1;
    return field;
  }
  int Count(int c, int r) const {
    int n = 0;
    for (int a = c - 1; a <= c + 1; ++a)
      for (int b = r - 1; b <= r + 1; ++b) n += mine[a][b] ? 1 : 0;
    return n;
  }
  // Uncovers (c, r) in `view`; zero cells open their covered neighbours.
  void Uncover(View& view, int c, int r) const {
    std::vector<std::pair<int, int>> open{{c, r}};
    view[r - 1][c - 1] = static_cast<char>('0' + Count(c, r));
    while (!open.empty()) {
      auto [x, y] = open.back();
      open.pop_back();
      if (view[y - 1][x - 1] != '0') continue;
      for (int a = x - 1; a <= x + 1; ++a)
        for (int b = y - 1; b <= y + 1; ++b) {
          if (a < 1 || a > 30 || b < 1 || b > 18) continue;
          if (view[b - 1][a - 1] != '.') continue;
          view[b - 1][a - 1] = static_cast<char>('0' + Count(a, b));
          open.push_back({a, b});
        }
    }
  }
  // The cells to click, in scan order, to uncover every safe cell that is
  // still covered in `view`, which ends up as the won board.
  std::vector<std::pair<int, int>> ClicksToWin(View& view) const {
    std::vector<std::pair<int, int>> clicks;
    for (int c = 1; c <= 30; ++c)
      for (int r = 1; r <= 18; ++r)
        if (!mine[c][r] && view[r - 1][c - 1] == '.') {
          clicks.push_back({c, r});
          Uncover(view, c, r);
        }
    return clicks;
  }
  std::pair<int, int> FirstMine() const {
    for (int c = 1; c <= 30; ++c)
      for (int r = 1; r <= 18; ++r)
        if (mine[c][r]) return {c, r};
    return {0, 0};
  }
};

// A point inside cell (c, r) at which the mouse wait sees only real
// changes.
inline std::pair<int, int> CellPoint(int c, int r) {
  return {(10 * c + 3) / 4 * 4, (10 * r + 7) / 8 * 8};
}

}  // namespace support
