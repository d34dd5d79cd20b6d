#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "app/globals.h"
#include "input/mouse.h"
#include "platform/devices/devices.h"
#include "platform/devices/internal.h"
#include "platform/headless/headless.h"
#include "support/machine.h"

namespace {

// Every poll is one input wait; "wait 0" lets one pass with time standing
// still.
std::string IdlePolls(int count) {
  std::string script;
  for (int i = 0; i < count; ++i) script += "wait 0\n";
  return script;
}

// The mouse as start-up leaves it: gateway loaded, driver reset, the
// ranges of the 320 x 200 picture.
class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    support::FreshMachine();
    host::headless::LoadScript(IdlePolls(100));
    LoadInterruptStub();
    MouseReset();
    SetMouseRangeX(0, 319);
    SetMouseRangeY(0, 200);
  }

  static std::int64_t Polls() { return host::headless::CountedWaits().input; }
};

struct PollCase {
  int driverX, driverY, buttons;
  float col, row, pixelX, pixelY;
};

TEST_F(Mouse, PollGivesCellCoordinatesAndTheButtonWord) {
  const PollCase cases[] = {
      {100, 50, 0, 13.5f, 7.25f, 50.0f, 50.0f},
      {96, 48, 1, 13.0f, 7.0f, 48.0f, 48.0f},
      {101, 51, 2, 13.625f, 7.375f, 50.5f, 51.0f},
      {0, 0, 3, 1.0f, 1.0f, 0.0f, 0.0f},
      // The start-up ranges reach one pixel left of and two rows above the
      // picture, and stop one pixel short of its right edge.
      {-2, -2, 0, 0.75f, 0.75f, -1.0f, -2.0f},
      {-500, -500, 0, 0.75f, 0.75f, -1.0f, -2.0f},
      {636, 198, 0, 80.5f, 25.75f, 318.0f, 198.0f},
      {2000, 2000, 4, 80.5f, 25.75f, 318.0f, 198.0f},
  };
  for (const PollCase& c : cases) {
    pc::SetMousePosition(c.driverX, c.driverY);
    pc::SetMouseButtons(c.buttons);
    MousePoll();
    SCOPED_TRACE(testing::Message()
                 << "driver (" << c.driverX << ", " << c.driverY << ")");
    EXPECT_EQ(mouseCol, c.col);
    EXPECT_EQ(mouseRow, c.row);
    EXPECT_EQ(mouseButtons, static_cast<float>(c.buttons));
    EXPECT_EQ(mouseCol * 4 - 4, c.pixelX);
    EXPECT_EQ(mouseRow * 8 - 8, c.pixelY);
  }
}

struct RangeCase {
  int minX, maxX, minY, maxY;
  int lowX, lowY, highX, highY;  // the driver's clamped corners
};

TEST_F(Mouse, RangesAreGivenInDriverUnitsTwoBelowTheLimits) {
  const RangeCase cases[] = {
      {0, 319, 0, 200, -2, -2, 636, 198},
      {10, 20, 30, 40, 18, 28, 38, 38},
      {1, 1, 2, 2, 0, 0, 0, 0},
  };
  for (const RangeCase& c : cases) {
    SetMouseRangeX(c.minX, c.maxX);
    SetMouseRangeY(c.minY, c.maxY);
    SCOPED_TRACE(testing::Message() << "x " << c.minX << ".." << c.maxX
                                    << ", y " << c.minY << ".." << c.maxY);
    pc::SetMousePosition(-9999, -9999);
    MousePoll();
    EXPECT_EQ(mouseCol, c.lowX / 8.0f + 1);
    EXPECT_EQ(mouseRow, c.lowY / 8.0f + 1);
    pc::SetMousePosition(9999, 9999);
    MousePoll();
    EXPECT_EQ(mouseCol, c.highX / 8.0f + 1);
    EXPECT_EQ(mouseRow, c.highY / 8.0f + 1);
  }
}

TEST_F(Mouse, ResetSelectsTheInvertingTextPointer) {
  const pc::MousePointer pointer = pc::CurrentMousePointer();
  EXPECT_EQ(pointer.textScreenMask, 0xFFFF);
  EXPECT_EQ(pointer.textCursorMask, 0xFF00);
  EXPECT_FALSE(pointer.shown);
}

TEST_F(Mouse, AnyNonZeroArgumentShowsThePointerAndZeroHidesIt) {
  const struct {
    int show;
    bool shown;
  } steps[] = {{5, true}, {0, false}, {-1, true}, {0, false}, {1, true}};
  for (const auto& step : steps) {
    MouseCursor(step.show);
    EXPECT_EQ(pc::CurrentMousePointer().shown, step.shown)
        << "MouseCursor(" << step.show << ")";
  }
}

struct ChangeCase {
  const char* name;
  int startX, startY;
  // One step per poll after the first.
  std::string_view steps;
  // Polls until WaitMouseChange returns; 0 when it is still waiting after
  // the last step.
  int pollsToReturn;
};

// The first poll is remembered rounded (halves to even) and compared with
// later polls unrounded.
TEST_F(Mouse, WaitMouseChangeComparesUnroundedPollsWithTheRoundedFirst) {
  const ChangeCase cases[] = {
      {"resting on a multiple of 8", 96, 48, "wait 1\nwait 1\nwait 1\n", 0},
      {"moving from a multiple of 8", 96, 48, "wait 1\nmove 48.5 48\n", 3},
      {"pressing a button", 96, 48, "wait 1\npress left\n", 3},
      {"resting at 13.5 columns", 100, 48, "wait 1\nwait 1\n", 2},
      {"resting at 7.25 rows", 96, 50, "wait 1\nwait 1\n", 2},
      {"13.5 remembered as 14, then exactly 14", 100, 48,
       "move 52 48\nwait 1\nwait 1\n", 0},
      {"12.5 remembered as 12, then exactly 12", 92, 48, "move 44 48\nwait 1\n",
       0},
      {"12.5 remembered as 12, then exactly 13", 92, 48, "move 48 48\n", 2},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    support::FreshMachine();
    LoadInterruptStub();
    MouseReset();
    pc::SetMousePosition(c.startX, c.startY);
    // The first poll sees the start position.
    const support::RunEnd end = support::RunScripted(
        "wait 0\n" + std::string(c.steps), [] { WaitMouseChange(); });
    if (c.pollsToReturn == 0) {
      EXPECT_EQ(end, support::RunEnd::ScriptEnded);
    } else {
      EXPECT_EQ(end, support::RunEnd::Returned);
      EXPECT_EQ(Polls(), c.pollsToReturn);
    }
  }
}

TEST_F(Mouse, WaitMouseReleaseCallsTheDriverOnlyWhileAButtonWasSeen) {
  pc::SetMousePosition(100, 100);
  MousePoll();
  const std::int64_t before = Polls();
  WaitMouseRelease();
  EXPECT_EQ(Polls(), before);

  pc::SetMouseButtons(3);
  MousePoll();
  EXPECT_EQ(mouseButtons, 3.0f);
  const support::RunEnd end = support::RunScripted(
      "wait 1\nmove 10 10\nrelease\nwait 1\n", [] { WaitMouseRelease(); });
  EXPECT_EQ(end, support::RunEnd::Returned);
  EXPECT_EQ(mouseButtons, 0.0f);
  EXPECT_EQ(Polls(), before + 1 + 3);
}

TEST(MouseGateway, LoadingPutsTheInterruptNumberAtItsPlace) {
  support::FreshMachine();
  LoadInterruptStub();
  EXPECT_EQ(interruptStub[25], 0xCD);  // INT
  EXPECT_EQ(interruptStub[26], 0x21);
  // A far return that drops the four register addresses ends the block.
  EXPECT_EQ(interruptStub[50], 0xCA);
  EXPECT_EQ(interruptStub[51], 0x08);
  EXPECT_EQ(interruptStub[52], 0x00);
  host::headless::LoadScript(IdlePolls(1));
  MousePoll();
  EXPECT_EQ(interruptStub[26], 0x33);
}

TEST(MouseGateway, CallsBeforeLoadingEndTheProgramWithTheMessage) {
  support::FreshMachine();
  pc::SetMouseButtons(1);
  const support::RunEnd end =
      support::RunScripted(IdlePolls(1), [] { MousePoll(); });
  EXPECT_EQ(end, support::RunEnd::ProgramEnded);
  EXPECT_EQ(support::TextRow(0), " ERROR: Could not load mouse!");
  // The driver was never asked.
  EXPECT_EQ(host::headless::CountedWaits().input, 0);
  EXPECT_EQ(mouseButtons, 0.0f);
}

}  // namespace
