// Scripted games: clicks on the board, flags, losing, winning, the menu
// opened from a game, and the game clock.
#include <gtest/gtest.h>

#include <string>

#include "app/globals.h"
#include "app/random.h"
#include "game/board.h"
#include "game/play.h"
#include "platform/host.h"
#include "support/screen.h"

namespace {

using support::MatchesGolden;
using support::Minefield;
using support::PictureMatches;
using support::RunEnd;
using support::Script;
using support::View;

constexpr float kSeed = 4242.0f;
constexpr int kOffBoard[2] = {4, 96};
constexpr int kBackToGame[2] = {220, 64};
constexpr int kNewGame[2] = {100, 64};
constexpr int kHelp[2] = {100, 128};
constexpr int kPageOk[2] = {280, 168};
constexpr int kResultOk[2] = {200, 96};
constexpr int kMineCountUp[2] = {140, 120};
constexpr int kMineCountOk[2] = {220, 144};

Script& ClickCell(Script& script, int c, int r) {
  auto [x, y] = support::CellPoint(c, r);
  return script.Click(x, y);
}
Script& RightClickCell(Script& script, int c, int r) {
  auto [x, y] = support::CellPoint(c, r);
  return script.RightClick(x, y);
}

class Play : public ::testing::Test {
 protected:
  void SetUp() override { support::FreshScreen(); }

  // A new game from the seeded generator, as the main loop starts one.
  Minefield StartGame(int mines, double startTimeOfDay = 36000.0) {
    support::FreshScreen({.startTimeOfDay = startTimeOfDay});
    mineCount = static_cast<std::int16_t>(mines);
    SeedRandom(kSeed);
    NewGame();
    return Minefield::FromGrid();
  }

  // A new game whose mines are a wall down column 15: a click on the left
  // half floods only that half.
  Minefield StartWallGame() {
    StartGame(5);
    for (auto& column : mineGrid)
      for (auto& cell : column) cell = 0;
    for (int r = 1; r <= 18; ++r) mineGrid[15][r] = 1;
    mineCount = 18;
    return Minefield::FromGrid();
  }
};

TEST_F(Play, CountsAppearInTheColourOfTheirValue) {
  StartGame(5);
  // Cell (3k, 3) gets k mined neighbours, taken in this order.
  const int around[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                            {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
  for (auto& column : mineGrid)
    for (auto& cell : column) cell = 0;
  mineCount = 0;
  for (int k = 1; k <= 8; ++k)
    for (int i = 0; i < k; ++i) {
      mineGrid[3 * k + around[i][0]][3 + around[i][1]] = 1;
      ++mineCount;
    }
  // A wall keeps the last two columns out of the flood, so the game goes on.
  for (int r = 1; r <= 18; ++r) {
    mineGrid[28][r] = 1;
    ++mineCount;
  }
  const Minefield field = Minefield::FromGrid();

  View view = support::CoveredView();
  Script script;
  for (int k = 1; k <= 8; ++k) {
    ClickCell(script, 3 * k, 3);
    field.Uncover(view, 3 * k, 3);
  }
  ClickCell(script, 20, 15);  // a zero: it floods the lower board
  field.Uncover(view, 20, 15);
  script.Snap("counts");
  EXPECT_EQ(support::Run(script, PlayGame), RunEnd::ScriptEnded);
  for (int k = 1; k <= 8; ++k)
    ASSERT_EQ(view[2][3 * k - 1], '0' + k) << "the test's own board";
  EXPECT_TRUE(MatchesGolden(support::Snapped("counts"), "board_counts"));
  EXPECT_EQ(gameState, 0);
}

TEST_F(Play, ALeftClickOnAMineLosesEvenTheFirstOrAFlaggedOne) {
  for (const bool flagged : {false, true}) {
    SCOPED_TRACE(flagged ? "flagged mine" : "first click");
    const Minefield field = StartGame(80);
    const auto [c, r] = field.FirstMine();
    Script script;
    if (flagged) RightClickCell(script, c, r);
    ClickCell(script, c, r).Snap("lost").Click(kResultOk[0], kResultOk[1]);
    ASSERT_EQ(support::Run(script, PlayGame), RunEnd::Returned);
    EXPECT_EQ(gameState, 1);
    // The mine clicked shows its X; no other mine is shown.
    EXPECT_TRUE(MatchesGolden(support::Snapped("lost"), "board_lost"));
  }
}

TEST_F(Play, UncoveringEverySafeCellWinsAndTimesTheGameAcrossMidnight) {
  const Minefield field = StartGame(80, 86390);
  View view = support::CoveredView();
  Script script;
  const auto clicks = field.ClicksToWin(view);
  for (std::size_t i = 0; i < clicks.size(); ++i) {
    if (i == 1) script.Wait(20);
    ClickCell(script, clicks[i].first, clicks[i].second);
  }
  script.Snap("won").Click(kResultOk[0], kResultOk[1]);
  const RunEnd end = support::Run(script, PlayGame);
  EXPECT_NE(end, RunEnd::ProgramEnded);
  EXPECT_EQ(gameState, 1);
  EXPECT_TRUE(MatchesGolden(support::Snapped("won"), "board_won"));
  // Started ten seconds before midnight; the clicks take no time but the
  // twenty-second pause.
  EXPECT_NEAR(gameClock, 20, 0.1);
}

TEST_F(Play, FlagsComeAndGoWithTheRightButtonOnCoveredCellsOnly) {
  StartWallGame();
  Script script;
  RightClickCell(script, 5, 5).Snap("flagged");
  RightClickCell(script, 5, 5).Snap("unflagged");
  RightClickCell(script, 3, 3);
  ClickCell(script, 3, 3);  // a left click uncovers a flagged safe cell
  RightClickCell(script, 20, 5);
  RightClickCell(script, 3, 10);  // uncovered: nothing happens
  script.RightClick(kOffBoard[0], kOffBoard[1]);
  script.Move(200, 96).Press("both").Release();
  script.Snap("played");
  EXPECT_EQ(support::Run(script, PlayGame), RunEnd::ScriptEnded);

  EXPECT_TRUE(MatchesGolden(support::Snapped("flagged"), "board_one_flag"));
  EXPECT_TRUE(MatchesGolden(support::Snapped("unflagged"), "board_empty"));
  // (3, 3) uncovered with the region it opens, a flag on (20, 5).
  EXPECT_TRUE(MatchesGolden(support::Snapped("played"), "board_flags_played"));
  EXPECT_EQ(viewGrid[20][5], 10);
  EXPECT_EQ(viewGrid[3][3], 0);
  EXPECT_EQ(gameState, 0);
}

TEST_F(Play, AClickOnAnUncoveredZeroFloodsAgainWhereAFlagWasTaken) {
  StartWallGame();
  Script script;
  RightClickCell(script, 3, 3);
  ClickCell(script, 8, 10);
  RightClickCell(script, 3, 3);  // the flag comes off, the cell stays covered
  ClickCell(script, 8, 10).Snap("flooded-again");
  EXPECT_EQ(support::Run(script, PlayGame), RunEnd::ScriptEnded);
  // The whole left half is open, the cell the flag left included.
  EXPECT_TRUE(
      MatchesGolden(support::Snapped("flooded-again"), "board_flooded_again"));
}

TEST_F(Play, FlaggingTheLastSafeCellWinsOnlyAtTheNextLeftClick) {
  for (const bool throughTheMenu : {false, true}) {
    SCOPED_TRACE(throughTheMenu ? "menu and BACK TO GAME" : "click on a cell");
    StartGame(5);
    // Two mines with (2, 1) between them: no zero cell touches it, so no
    // flood opens it.
    for (auto& column : mineGrid)
      for (auto& cell : column) cell = 0;
    mineGrid[1][1] = mineGrid[3][1] = 1;
    mineCount = 2;
    const Minefield field = Minefield::FromGrid();
    View view = support::CoveredView();
    field.Uncover(view, 20, 10);
    ASSERT_EQ(view[0][1], '.');

    Script script;
    ClickCell(script, 20, 10);
    RightClickCell(script, 2, 1).Snap("flagged-last");
    if (throughTheMenu) {
      script.Click(kOffBoard[0], kOffBoard[1]);
      script.Click(kBackToGame[0], kBackToGame[1]);
    } else {
      ClickCell(script, 25, 15);
    }
    script.Snap("won");
    EXPECT_NE(support::Run(script, PlayGame), RunEnd::ProgramEnded);
    EXPECT_TRUE(MatchesGolden(support::Snapped("flagged-last"),
                              "board_last_safe_cell_flagged"));
    EXPECT_TRUE(MatchesGolden(support::Snapped("won"), "board_won_by_a_flag"));
  }
}

TEST_F(Play, TheMenuOpensFromTheFrameAndBackToGameRestoresTheBoard) {
  StartWallGame();
  Script script;
  ClickCell(script, 3, 10);
  RightClickCell(script, 20, 5).Snap("board");
  // The frame on every side, off the board by the unrounded position.
  const double frame[][2] = {{9.5, 96}, {310, 96}, {100, 9}, {100, 190}};
  for (int i = 0; i < 4; ++i) {
    script.Click(frame[i][0], frame[i][1]).Snap("menu" + std::to_string(i));
    script.Click(kBackToGame[0], kBackToGame[1])
        .Snap("back" + std::to_string(i));
  }
  script.Click(kOffBoard[0], kOffBoard[1]).Click(kHelp[0], kHelp[1]);
  script.Click(kPageOk[0], kPageOk[1]).Click(kBackToGame[0], kBackToGame[1]);
  script.Snap("after-help");
  EXPECT_EQ(support::Run(script, PlayGame), RunEnd::ScriptEnded);

  const auto board = support::Snapped("board");
  EXPECT_TRUE(MatchesGolden(board, "board_flags_played"));
  EXPECT_TRUE(MatchesGolden(support::Snapped("menu0"), "menu_during_game"));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(
        PictureMatches(support::Snapped("back" + std::to_string(i)), board));
  }
  EXPECT_TRUE(PictureMatches(support::Snapped("after-help"), board));
  EXPECT_EQ(gameState, 0);
}

TEST_F(Play, NewGameFromAGameEndsItWithoutAResult) {
  StartWallGame();
  Script script;
  ClickCell(script, 3, 10);
  script.Click(kOffBoard[0], kOffBoard[1]).Click(kNewGame[0], kNewGame[1]);
  script.Click(kMineCountUp[0], kMineCountUp[1]);
  script.Click(kMineCountOk[0], kMineCountOk[1]);
  ASSERT_EQ(support::Run(script, PlayGame), RunEnd::Returned);
  EXPECT_EQ(gameState, 2);
  EXPECT_EQ(mineCount, 23);
  EXPECT_TRUE(MatchesGolden(support::PageCopy(0), "menu_new_game_during_game"));

  // The next game repaints the whole screen from the saved empty board.
  NewGame();
  EXPECT_EQ(gameState, 0);
  EXPECT_TRUE(MatchesGolden(support::PageCopy(0), "board_empty"));
}

TEST_F(Play, AWonGamesTimeIncludesItsSoundsWhenSoundIsOn) {
  const double reveal = support::SoundSeconds("reveal.mrx");
  const double won = support::SoundSeconds("you_won.mrx");
  for (const int sound : {0, 1}) {
    SCOPED_TRACE(sound ? "sound on" : "sound off");
    // One mine in a corner: the first click floods the rest and wins.
    StartGame(5);
    for (auto& column : mineGrid)
      for (auto& cell : column) cell = 0;
    mineGrid[1][1] = 1;
    mineCount = 1;
    soundOn = static_cast<std::int16_t>(sound);
    Script script;
    auto [x, y] = support::CellPoint(20, 10);
    script.Move(x, y).Press().Wait(3).Release().Snap("won");
    EXPECT_NE(support::Run(script, PlayGame), RunEnd::ProgramEnded);
    ASSERT_TRUE(host::headless::HasSnapshot("won"));
    // The wait for the release counts too.
    EXPECT_NEAR(gameClock, 3 + (sound ? reveal + won : 0), 0.05);
  }
}

TEST_F(Play, EveryRightClickSoundsEvenWhereNothingChanges) {
  const Minefield field = StartWallGame();
  (void)field;
  soundOn = 1;
  Script script;
  ClickCell(script, 3, 10);
  EXPECT_EQ(support::Run(script, PlayGame), RunEnd::ScriptEnded);
  for (const auto& [x, y] : {std::pair{36, 104}, std::pair{4, 96}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    const std::size_t before = host::headless::CapturedAudio().size();
    EXPECT_EQ(support::Run(Script().RightClick(x, y), PlayGame),
              RunEnd::ScriptEnded);
    EXPECT_GT(host::headless::CapturedAudio().size(), before);
  }
  EXPECT_EQ(viewGrid[3][10], 0);
}

}  // namespace
