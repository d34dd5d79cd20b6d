// The mine-count dialog and the result dialog with the game clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "platform/devices/devices.h"
#include "support/screen.h"
#include "ui/mine_count.h"
#include "ui/result.h"

namespace {

using support::MatchesGolden;
using support::RunEnd;
using support::Script;

// Pointer positions as x, y, inside the buttons of the mine-count dialog. The result dialog has
// its OK elsewhere, at 200, 96.
constexpr int kUp[2] = {140, 120};
constexpr int kDown[2] = {160, 120};
constexpr int kOk[2] = {220, 144};

class Dialogs : public ::testing::Test {
 protected:
  // Tests that loop over a table call this again for each row, since the framework runs it only
  // once per test.
  void SetUp() override {
    support::FreshScreen();
    // The dialogs paint over what is there and restore nothing.
    FillBox(0, 0, 319, 199, 3);
  }
};

// The limits are 5 and 300, and a press at a limit changes nothing. The last case goes 10, 5, 5,
// 10, 5: the second press down is lost, not saved up against the press up.
TEST_F(Dialogs, MineCountStepsByFiveWithinItsLimits) {
  struct Case {
    int start;
    std::vector<int> presses;  // +1 up, -1 down
    int expected;
  };
  const Case cases[] = {
      {80, {}, 80},         {80, {+1}, 85},
      {300, {+1}, 300},     {5, {-1}, 5},
      {100, {-1}, 95},  // no trace of the third digit
      {295, {+1, +1}, 300}, {10, {-1, -1, +1, -1}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " -> " + std::to_string(c.expected));
    SetUp();
    mineCount = static_cast<std::int16_t>(c.start);
    Script script;
    for (int press : c.presses) {
      const int* at = press > 0 ? kUp : kDown;
      script.Click(at[0], at[1]);
    }
    // Taken before OK is clicked, because the pressed button stays on the page. Cases that end on
    // the same number share one picture, however they got there.
    script.Snap("after").Click(kOk[0], kOk[1]);
    ASSERT_EQ(support::Run(script, AskMineCount), RunEnd::Returned);
    EXPECT_EQ(mineCount, c.expected);
    EXPECT_TRUE(MatchesGolden(support::Snapped("after"),
                              "mine_count_" + std::to_string(c.expected)));
  }
}

// The first clicks go to the left, right, top and bottom of the up button, the next ones to the
// sides of the other two. Then the right button and both together are tried on the up button
// itself. The count must still be the 80 of a fresh start.
TEST_F(Dialogs, MineCountIgnoresOutlinesOtherPlacesAndOtherButtons) {
  Script script;
  script.Click(131, 120).Click(150, 120).Click(140, 110).Click(140, 130);
  script.Click(151, 120).Click(170, 120).Click(200, 144).Click(240, 144);
  script.Click(100, 120).Click(100, 56).Click(64, 40).Click(8, 8);
  script.Move(kUp[0], kUp[1]).Press("right").Release().Press("both").Release();
  script.Snap("after").Click(kOk[0], kOk[1]);
  ASSERT_EQ(support::Run(script, AskMineCount), RunEnd::Returned);
  EXPECT_EQ(mineCount, 80);
  EXPECT_TRUE(MatchesGolden(support::Snapped("after"), "mine_count_80"));
}

TEST_F(Dialogs, MineCountReactsToTheButtonHeldWhenThePointerArrives) {
  // Still held from the menu's NEW GAME press.
  pc::SetMouseButtons(1);
  Script script;
  // Arriving on the up button with the mouse button down counts as one press, 80 to 85. The script
  // ends without a release, so OK must act on the press.
  script.Move(kUp[0], kUp[1]).Release().Move(kOk[0], kOk[1]).Press();
  EXPECT_EQ(support::Run(script, AskMineCount), RunEnd::Returned)
      << "OK returns with the button still held";
  EXPECT_EQ(mineCount, 85);
  EXPECT_EQ(mouseButtons, 1);
  EXPECT_TRUE(MatchesGolden(support::PageCopy(0), "mine_count_85_ok_pressed"));
}

TEST_F(Dialogs, ResultShowsItsLinesAndStaysWithOkPressed) {
  struct Case {
    const char* title;
    const char* message;
    const char* golden;
  };
  for (const Case& c : {Case{"Game Over!", "You lost.", "result_lost"},
                        Case{"Congrats!", "You Won.", "result_won"}}) {
    SCOPED_TRACE(c.title);
    SetUp();
    // Cleared so that the 1 expected below can only come from ShowResult.
    gameState = 0;
    Script script;
    // These clicks surround OK, and the next lines try the wrong buttons on it. The two snapshots
    // must match the same picture, so none of this may leave a trace.
    script.Snap("shown").Click(180, 96).Click(230, 96).Click(200, 90);
    script.Click(200, 110).Click(100, 100);
    script.Move(200, 96).Press("right").Release().Press("both").Release();
    script.Snap("still").Click(200, 96);
    ASSERT_EQ(support::Run(script, [&c] { ShowResult(c.title, c.message); }),
              RunEnd::Returned);
    EXPECT_EQ(gameState, 1);
    const std::string golden = c.golden;
    EXPECT_TRUE(MatchesGolden(support::Snapped("shown"), golden));
    EXPECT_TRUE(MatchesGolden(support::Snapped("still"), golden));
    EXPECT_TRUE(MatchesGolden(support::PageCopy(0), golden + "_ok_pressed"));
  }
}

// ShowResult takes gameClock as the starting time of day and replaces it with the seconds played.
// Past midnight a day is added: 10 - 86390 + 86400 = 20. Equal times must give 0, not a full day.
TEST_F(Dialogs, ResultTurnsTheGameClockIntoTheElapsedTimeAcrossMidnight) {
  struct Case {
    float started;
    double now;
    float elapsed;
  };
  const Case cases[] = {
      {86390, 10, 20},  // ten seconds before midnight, won 20 s later
      {36000, 36075.5, 75.5},
      {500, 500, 0},  // ends at the clock value it started with
      {0, 86399, 86399},
      {86399.5f, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.started) + " to " + std::to_string(c.now));
    support::FreshScreen({.startTimeOfDay = c.now});
    gameClock = c.started;
    // Elapsed time is taken before the dialog waits for OK.
    Script script;
    // If the clock were read after OK, the 30 seconds waited here would be added and the first
    // case would give 50 instead of 20.
    script.Wait(30).Click(200, 96);
    ASSERT_EQ(support::Run(script, [] { ShowResult("Congrats!", "You Won."); }),
              RunEnd::Returned);
    // Near midnight, single-precision times lie 1/128 s apart, about 0.008, which the tolerance
    // just covers.
    EXPECT_NEAR(gameClock, c.elapsed, 0.01f);
  }
}

TEST_F(Dialogs, ResultWaitsForTheReleaseOfTheClickThatEndedTheGame) {
  gameClock = 36000;
  Script script;
  script.Press().Wait(2).Release().Snap("shown").Click(200, 96);
  // The press ends the game; the clock is read after its release.
  ASSERT_EQ(support::Run(script,
                         [] {
                           // Returns on the press, so ShowResult starts with the button still
                           // down. The release comes 2 seconds later; a clock read before it would
                           // give about 0.
                           WaitMouseChange();
                           ShowResult("Congrats!", "You Won.");
                         }),
            RunEnd::Returned);
  EXPECT_NEAR(gameClock, 2, 0.01f);
}

}  // namespace
