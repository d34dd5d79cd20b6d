// The program as a player meets it, from the sound question to QUIT: the
// title, the dissolve, a lost game, a won game, and the menu between them.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/startup.h"
#include "support/screen.h"

namespace {

using support::MatchesGolden;
using support::Minefield;
using support::RunEnd;
using support::Script;
using support::View;

Script& ClickCell(Script& script, int c, int r) {
  auto [x, y] = support::CellPoint(c, r);
  return script.Click(x, y);
}

// Runs the program on a fresh machine as far as `script` goes; the mines
// of the game then on the board are what the seed from the clock gave.
RunEnd RunProgram(const Script& script) {
  support::FreshStart();
  return support::Run(script, RunMorlex);
}

TEST(WholeGame, FromTheSoundQuestionThroughALostAndAWonGameToQuit) {
  Script script;
  script.Key("2").Snap("title").Click(232, 152).Snap("menu");
  script.Click(100, 64).Click(220, 144).Snap("first-board");
  ASSERT_EQ(RunProgram(script), RunEnd::ScriptEnded);
  const Minefield first = Minefield::FromGrid();
  EXPECT_EQ(soundOn, 0);

  const auto [mc, mr] = first.FirstMine();
  ClickCell(script, mc, mr).Snap("lost").Click(200, 96).Snap("menu-again");
  // The next game with the fewest mines.
  script.Click(100, 64);
  for (int i = 0; i < 15; ++i) script.Click(160, 120);
  script.Click(220, 144).Snap("second-board");
  ASSERT_EQ(RunProgram(script), RunEnd::ScriptEnded);
  ASSERT_EQ(mineCount, 5);
  const Minefield second = Minefield::FromGrid();

  View won = support::CoveredView();
  for (auto [c, r] : second.ClicksToWin(won)) ClickCell(script, c, r);
  // The first win fills the empty record: the name keyboard asks, and its
  // OK takes the empty name. The menu's panel covers the keyboard whole.
  script.Snap("won").Click(200, 96).Click(216, 144).Snap("menu-after-win");
  script.Click(160, 128);
  ASSERT_EQ(RunProgram(script), RunEnd::ProgramEnded);

  EXPECT_TRUE(MatchesGolden(support::Snapped("title"), "title"));
  EXPECT_TRUE(MatchesGolden(support::Snapped("menu"), "title_dissolved"));
  EXPECT_TRUE(MatchesGolden(support::Snapped("first-board"), "board_empty"));
  EXPECT_TRUE(MatchesGolden(support::Snapped("second-board"), "board_empty"));
  EXPECT_TRUE(MatchesGolden(support::Snapped("lost"), "whole_game_lost"));
  // The menu's panel covers the result dialog whole.
  EXPECT_TRUE(MatchesGolden(support::Snapped("menu-again"),
                            "whole_game_menu_after_loss"));
  EXPECT_TRUE(MatchesGolden(support::Snapped("won"), "whole_game_won"));
  EXPECT_TRUE(MatchesGolden(support::Snapped("menu-after-win"),
                            "whole_game_menu_after_win"));
  EXPECT_TRUE(MatchesGolden(support::PageCopy(0), "whole_game_quit"));
}

}  // namespace
