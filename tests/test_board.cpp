// The board's rules on small fixed boards: mine counts, the flood reveal,
// the win test and mine placement.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/random.h"
#include "game/board.h"
#include "platform/devices/devices.h"
#include "platform/machine.h"
#include "support/screen.h"

namespace {

// A board as rows 1..18 of columns 1..30: '*' a covered mine, 'M' a flagged
// mine, 'F' a flagged safe cell, '.' a covered safe cell, a digit an
// uncovered cell showing that count.
using Board = std::vector<std::string>;

// Fills the grids that the game code works on. A drawing is read row first and from 0, the grids
// column first and from 1, so board[0][2] becomes mineGrid[3][1]. mineCount ends up as the number
// of '*' and 'M' cells.
void SetUpBoard(const Board& board) {
  ASSERT_EQ(board.size(), 18u);
  mineCount = 0;
  // The loop clears the outer ring too, columns 0 and 31 and rows 0 and 19, which no drawing can
  // reach. Tables load several boards in one test, so nothing may survive from the row before.
  for (int c = 0; c < 32; ++c)
    for (int r = 0; r < 20; ++r) {
      mineGrid[c][r] = 0;
      viewGrid[c][r] = 9;
    }
  for (int r = 1; r <= 18; ++r) {
    // A row of another length stops the setup here, before the loop below could index past its
    // end.
    ASSERT_EQ(board[r - 1].size(), 30u) << "row " << r;
    for (int c = 1; c <= 30; ++c) {
      const char cell = board[r - 1][c - 1];
      if (cell == '*' || cell == 'M') {
        mineGrid[c][r] = 1;
        ++mineCount;
      }
      // An 'M' passes this test and the one above, giving a mine under view 10. An 'F' passes only
      // this one, and a '*' keeps the view 9 set at the start.
      if (cell == 'M' || cell == 'F') viewGrid[c][r] = 10;
      if (cell >= '0' && cell <= '8') viewGrid[c][r] = cell - '0';
    }
  }
}

// The inverse of SetUpBoard, so a result can be compared with a drawing. A view other than 9 or 10
// is taken as a count from 0 to 8. The digit hides whether a mine lies below, so a wrongly opened
// mine shows up as a digit where the drawing has '*'.
Board ViewOfBoard() {
  Board board;
  for (int r = 1; r <= 18; ++r) {
    std::string row;
    for (int c = 1; c <= 30; ++c) {
      const int view = viewGrid[c][r];
      const bool mine = mineGrid[c][r] == 1;
      if (view == 9)
        row += mine ? '*' : '.';
      else if (view == 10)
        row += mine ? 'M' : 'F';
      else
        row += static_cast<char>('0' + view);
    }
    board.push_back(row);
  }
  return board;
}

// The leading newline puts the first row on a line of its own, so the columns of both boards line
// up in a failure message.
std::string Show(const Board& board) {
  std::string text = "\n";
  for (const std::string& row : board) text += row + "\n";
  return text;
}

// Passes until one uncovers nothing, as the play loop runs them.
int FloodFrom(int column, int row) {
  // CountAdjacentMines leaves its result in adjacentCount. The start cell gets it by hand, because
  // a pass spreads from cells that already show 0.
  CountAdjacentMines(column, row);
  viewGrid[column][row] = adjacentCount;
  int passes = 0;
  do {
    // Cleared before every pass, so the loop condition sees that pass alone. The last pass is the
    // one that finds nothing, and it is included in the returned number.
    revealedInPass = 0;
    FloodRevealPass();
    ++passes;
  } while (revealedInPass != 0);
  return passes;
}

// SetUp runs once per test, not once per table row, so the loops below load their own board for
// each case.
class BoardRules : public ::testing::Test {
 protected:
  void SetUp() override { support::FreshScreen(); }
};

const Board kEmpty(18, std::string(30, '.'));

// The corner cases have neighbours in the ring: cell 1,1 looks into column 0 and row 0, cell 30,18
// into column 31 and row 19. Their counts come out right only while the ring holds no mines.
TEST_F(BoardRules, CountsTheMinesAroundACell) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, int>> mines;
    int column, row, expected;
  };
  const Case cases[] = {
      {"no mine", {}, 5, 5, 0},
      {"a corner cell sees the ring as empty", {{2, 2}}, 1, 1, 1},
      {"all eight neighbours",
       {{4, 4}, {5, 4}, {6, 4}, {4, 5}, {6, 5}, {4, 6}, {5, 6}, {6, 6}},
       5,
       5,
       8},
      {"two cells away is not a neighbour", {{7, 5}, {5, 3}}, 5, 5, 0},
      {"bottom-right corner", {{29, 17}, {30, 17}, {29, 18}}, 30, 18, 3},
  };
  for (const Case& c : cases) {
    SetUpBoard(kEmpty);
    // The mines go straight into mineGrid, with 1-based columns and rows. mineCount stays 0, as
    // SetUpBoard left it.
    for (auto [col, row] : c.mines) mineGrid[col][row] = 1;
    CountAdjacentMines(c.column, c.row);
    EXPECT_EQ(adjacentCount, c.expected) << c.what;
  }
}

struct FloodCase {
  const char* what;
  Board before;
  int column, row;
  Board after;
  const char* golden;  // what the flood draws over a cyan page
};

// The first case stops at once, because the three neighbours of 1,1 count 2, 2 and 5. In the
// others a wall in column 10 is open at rows 8 to 10. Cells 10,8 and 10,10 each touch a wall end
// and count 1, so they do not spread; only 10,9 counts 0. A flag on that one cell therefore holds
// back the whole right side, and without it the flood passes through.
TEST_F(BoardRules, FloodRevealsZeroRegionsAndTheirNumberedBorder) {
  const FloodCase cases[] = {
      {"a zero in the corner opens only its three neighbours",
       {"..*...........................", "..*...........................",
        "***...........................", "..............................",
        "..............................", "..............................",
        "..............................", "..............................",
        "..............................", "..............................",
        "..............................", "..............................",
        "..............................", "..............................",
        "..............................", "..............................",
        "..............................", ".............................."},
       1,
       1,
       {"02*...........................", "25*...........................",
        "***...........................", "..............................",
        "..............................", "..............................",
        "..............................", "..............................",
        "..............................", "..............................",
        "..............................", "..............................",
        "..............................", "..............................",
        "..............................", "..............................",
        "..............................", ".............................."},
       "flood_from_a_corner"},
      {"a flag in the only gap keeps the far region covered",
       {".........*....................", ".........*....................",
        ".........*....................", ".........*....................",
        ".........*....................", ".........*....................",
        ".........*....................", "..............................",
        ".........F....................", "..............................",
        ".........*....................", ".........*....................",
        ".........*....................", ".........*....................",
        ".........*....................", ".........*....................",
        ".........*....................", ".........*...................."},
       1,
       1,
       {"000000002*....................", "000000003*....................",
        "000000003*....................", "000000003*....................",
        "000000003*....................", "000000003*....................",
        "000000002*....................", "0000000011....................",
        "000000000F....................", "0000000011....................",
        "000000002*....................", "000000003*....................",
        "000000003*....................", "000000003*....................",
        "000000003*....................", "000000003*....................",
        "000000003*....................", "000000002*...................."},
       "flood_held_by_a_flag"},
      {"without the flag the flood crosses the gap",
       {".........*....................", ".........*....................",
        ".........*....................", ".........*....................",
        ".........*....................", ".........*....................",
        ".........*....................", "..............................",
        "..............................", "..............................",
        ".........*....................", ".........*....................",
        ".........*....................", ".........*....................",
        ".........*....................", ".........*....................",
        ".........*....................", ".........*...................."},
       1,
       1,
       {"000000002*20000000000000000000", "000000003*30000000000000000000",
        "000000003*30000000000000000000", "000000003*30000000000000000000",
        "000000003*30000000000000000000", "000000003*30000000000000000000",
        "000000002*20000000000000000000", "000000001110000000000000000000",
        "000000000000000000000000000000", "000000001110000000000000000000",
        "000000002*20000000000000000000", "000000003*30000000000000000000",
        "000000003*30000000000000000000", "000000003*30000000000000000000",
        "000000003*30000000000000000000", "000000003*30000000000000000000",
        "000000003*30000000000000000000", "000000002*20000000000000000000"},
       "flood_through_the_gap"},
  };
  for (const FloodCase& c : cases) {
    SetUpBoard(c.before);
    // Repainted for each case, or cells drawn by the previous flood would still be on the page and
    // spoil the picture.
    FillBox(0, 0, 319, 199, 3);
    FloodFrom(c.column, c.row);
    EXPECT_EQ(Show(ViewOfBoard()), Show(c.after)) << c.what;
    // The start cell is the caller's to draw; every other cell it opens, and
    // nothing on the frame or under a flag, is the flood's.
    EXPECT_TRUE(support::MatchesGolden(support::PageCopy(0), c.golden))
        << c.what;
    // ViewOfBoard reads only columns 1 to 30 and rows 1 to 18, so a flood that ran into the ring
    // would not show in the comparison above. The two loops check all four sides.
    for (int i = 0; i < 32; ++i) {
      EXPECT_EQ(viewGrid[i][0], 9) << c.what << ": ring, column " << i;
      EXPECT_EQ(viewGrid[i][19], 9) << c.what << ": ring, column " << i;
    }
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(viewGrid[0][i], 9) << c.what << ": ring, row " << i;
      EXPECT_EQ(viewGrid[31][i], 9) << c.what << ": ring, row " << i;
    }
  }
}

TEST_F(BoardRules, APassExpandsZerosItUncoversLaterInScanOrder) {
  // The scan runs down each column, left to right. From the top-left corner
  // every newly opened zero lies ahead of the scan, so one pass opens the
  // whole mine-free board; from the bottom-right corner the three cells it
  // opens lie behind the scan and wait for the next pass.
  struct Case {
    int startColumn, startRow;
    int mineColumn, mineRow;
    int firstPass;
  };
  // The board has 540 cells. Without the mine and the start cell, which is open beforehand, 538
  // are left for the first case. In the second, cells 29,17, 29,18 and 30,17 are opened, all of
  // them already scanned.
  for (const Case& c : {Case{1, 1, 30, 18, 538}, Case{30, 18, 1, 1, 3}}) {
    SetUpBoard(kEmpty);
    mineGrid[c.mineColumn][c.mineRow] = 1;
    // Zero is the true count here, as the only mine lies in the opposite corner. A single pass is
    // run instead of FloodFrom, whose repeats would hide the scan order.
    viewGrid[c.startColumn][c.startRow] = 0;
    revealedInPass = 0;
    FloodRevealPass();
    EXPECT_EQ(revealedInPass, c.firstPass)
        << "from " << c.startColumn << "," << c.startRow;
  }
}

struct WinCase {
  const char* what;
  Board board;
  bool won;
};

TEST_F(BoardRules, WinWhenEverySafeCellIsUncoveredOrFlagged) {
  // Builds a board that is uncovered from row 3 down. The '1's only mean "uncovered" and need not
  // match the mines around them.
  auto board = [](const char* row1, const char* row2) {
    Board b(18, std::string(30, '1'));
    b[0] = row1;
    b[1] = row2;
    return b;
  };
  // A safe cell blocks the win only while its view is 9: '*.*' is not won, '*F*' is. What covers a
  // mine makes no difference, and a flag on one safe cell does not make up for another that is
  // still covered.
  const WinCase cases[] = {
      {"every cell covered", Board(kEmpty), false},
      {"every safe cell uncovered, mines covered",
       board("*1*111111111111111111111111111",
             "111111111111111111111111111111"),
       true},
      {"mines flagged",
       board("M1M111111111111111111111111111",
             "111111111111111111111111111111"),
       true},
      {"the last safe cell carries a flag",
       board("*F*111111111111111111111111111",
             "111111111111111111111111111111"),
       true},
      {"a safe cell still covered",
       board("*.*111111111111111111111111111",
             "111111111111111111111111111111"),
       false},
      {"a flag on a safe cell while another is covered",
       board("*F*11111111111111111111111111.",
             "111111111111111111111111111111"),
       false},
      {"a flag on a safe cell, a mine left unflagged",
       board("MF*111111111111111111111111111",
             "111111111111111111111111111111"),
       true},
  };
  for (const WinCase& c : cases) {
    SetUpBoard(c.board);
    // kEmpty draws no mines, so SetUpBoard has just set mineCount to 0. This row runs with 80
    // instead, while mineGrid stays empty.
    if (c.board == kEmpty) mineCount = 80;
    // A won row leaves 1 behind, which the next row would otherwise inherit.
    gameState = 0;
    CheckWin();
    EXPECT_EQ(gameState, c.won ? 1 : 0) << c.what;
  }
}

// Replays the random sequence with the same seed and works out where each mine must fall. This
// pins the order of the draws as well as the number of mines.
TEST_F(BoardRules, NewGamePlacesTheMinesFromColumnThenRowDraws) {
  for (const int mines : {5, 80, 300}) {
    ResetGlobals();
    mineCount = static_cast<std::int16_t>(mines);
    SeedRandom(1234.5f);
    NewGame();

    SeedRandom(1234.5f);
    bool expected[32][20] = {};
    int placed = 0;
    int attempts = 0;
    while (placed < mines) {
      // A draw from 0 up to but not including 1 becomes a column from 1 to 30; 0.5 gives 16. The
      // column must be drawn before the row, since swapping the two statements would hand each the
      // other's number.
      const int c = static_cast<int>(std::floor(Random() * 30.0f)) + 1;
      const int r = static_cast<int>(std::floor(Random() * 18.0f)) + 1;
      ++attempts;
      // An occupied cell uses up its two draws but places nothing, so every later mine depends on
      // the retries before it.
      if (!expected[c][r]) {
        expected[c][r] = true;
        ++placed;
      }
    }
    // With 300 mines on 540 cells, more than half the board is taken towards the end. More
    // attempts than mines proves that this seed does reach the retry path.
    if (mines == 300) {
      EXPECT_GT(attempts, 300) << "occupied cells are retried";
    }

    int count = 0;
    // Covers the ring as well, where expected stays false: no mine may land there and its view
    // must be 9.
    for (int c = 0; c < 32; ++c)
      for (int r = 0; r < 20; ++r) {
        EXPECT_EQ(mineGrid[c][r], expected[c][r] ? 1 : 0)
            << mines << " mines, cell " << c << "," << r;
        EXPECT_EQ(viewGrid[c][r], 9) << "cell " << c << "," << r;
        count += mineGrid[c][r];
      }
    EXPECT_EQ(count, mines);
    EXPECT_EQ(gameState, 0);
  }
}

TEST_F(BoardRules, TheEmptyBoardIsDrawnOnceAndLaterCopiedFromPageTwo) {
  SeedRandom(1.0f);
  NewGame();
  EXPECT_TRUE(support::MatchesGolden(support::PageCopy(0), "board_empty"));
  EXPECT_TRUE(support::MatchesGolden(support::PageCopy(2), "board_empty"));
  EXPECT_EQ(boardSaved, 1);

  // Whatever the menu left on page 0 goes; a mark on page 2 comes along.
  FillBox(0, 0, 319, 199, 5);
  pc::PagePixels(2)[100 * 320 + 150] = 12;
  NewGame();
  // The expected picture is the plain board plus the mark. Comparing the whole page also shows
  // that nothing of the colour 5 fill is left.
  auto marked = support::GoldenPicture("board_empty");
  marked[100 * 320 + 150] = 12;
  EXPECT_TRUE(support::PictureMatches(support::PageCopy(0), marked));
}

}  // namespace
