/*
 * Sends function numbers to the emulated mouse driver and checks the registers, poll results and
 * pointer state that come back. A test sets the physical mouse with pc::SetMousePosition and
 * pc::SetMouseButtons, then asks through Call or PollMouseDriver. Each poll also takes an input
 * wait from the headless script, so the fixture loads idle waits that would otherwise have to be
 * written out in the tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/devices/devices.h"
#include "platform/devices/internal.h"
#include "platform/machine.h"
#include "support/machine.h"

namespace {

using Poll = support::DriverPoll;
using support::PollMouseDriver;

pc::Registers Call(std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
                   std::uint16_t dx = 0) {
  return support::CallMouseDriver(ax, bx, cx, dx);
}

class MouseDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    support::FreshMachine();
    // Every poll waits for the player; these waits let time stand still.
    std::string idle;
    // One line is used up per poll, which leaves a test room for a thousand polls before
    // ScriptEnded.
    for (int i = 0; i < 1000; ++i) idle += "wait 0\n";
    host::headless::LoadScript(idle);
  }
};

TEST_F(MouseDriver, ResetAnswersInstalledWithTwoButtonsAndCentresThePointer) {
  // Position, button, x range and visibility all leave their defaults first, so the reset has
  // something to undo. The held button must read 0 afterwards too.
  pc::SetMousePosition(10, 10);
  pc::SetMouseButtons(1);
  Call(7, 0, 100, 200);
  Call(1);
  pc::Registers r = Call(0);
  EXPECT_EQ(r.ax, 0xFFFF);
  EXPECT_EQ(r.bx, 2);
  EXPECT_EQ(PollMouseDriver(), (Poll{320, 100, 0}));
  EXPECT_FALSE(pc::CurrentMousePointer().shown);
  // The ranges are back at the whole virtual screen.
  pc::SetMousePosition(-50, 500);
  EXPECT_EQ(PollMouseDriver(), (Poll{0, 199, 0}));
  pc::SetMousePosition(900, -5);
  EXPECT_EQ(PollMouseDriver(), (Poll{639, 0, 0}));
}

TEST_F(MouseDriver, ShowAndHideCountLikeTheDriver) {
  struct Case {
    const char* calls;  // 's' show, 'h' hide
    bool shown;
  };
  // The cases fit a counter that starts at -1, stops rising at 0 and shows the pointer only at 0.
  // "ssh" goes 0, 0, -1 and ends hidden; "shhss" goes 0, -1, -2, -1, 0 and ends shown.
  const Case cases[] = {
      {"", false},     {"s", true},     {"ss", true},    {"ssh", false},
      {"sh", false},   {"shs", true},   {"hs", false},   {"hss", true},
      {"shhss", true}, {"shhs", false}, {"sssh", false},
  };
  for (const Case& c : cases) {
    Call(0);
    for (const char* p = c.calls; *p; ++p) Call(*p == 's' ? 1 : 2);
    EXPECT_EQ(pc::CurrentMousePointer().shown, c.shown) << c.calls;
  }
}

TEST_F(MouseDriver, RangesAreSignedSwappedAndClampThePointer) {
  struct Case {
    std::int16_t minX, maxX, minY, maxY;
    int setX, setY;
    Poll expected;
  };
  // The game's own ranges: x -2..636, y -2..198.
  const Case cases[] = {
      {-2, 636, -2, 198, -100, -100, {-2, -2, 0}},
      {-2, 636, -2, 198, 1000, 1000, {636, 198, 0}},
      {-2, 636, -2, 198, 100, 50, {100, 50, 0}},
      {636, -2, 198, -2, 700, -9, {636, -2, 0}},
      {10, 10, 20, 20, 0, 0, {10, 20, 0}},
  };
  for (const Case& c : cases) {
    Call(0);
    // The registers are unsigned words, so -2 travels as 0xFFFE and must be read back as signed.
    // In the fourth case the ends arrive as 636, -2 and still mean -2 to 636, which clamps 700 to
    // 636.
    Call(7, 0, static_cast<std::uint16_t>(c.minX),
         static_cast<std::uint16_t>(c.maxX));
    Call(8, 0, static_cast<std::uint16_t>(c.minY),
         static_cast<std::uint16_t>(c.maxY));
    pc::SetMousePosition(c.setX, c.setY);
    EXPECT_EQ(PollMouseDriver(), c.expected) << c.setX << ", " << c.setY;
  }
}

TEST_F(MouseDriver, NarrowingARangeMovesThePointerInside) {
  pc::SetMousePosition(600, 150);
  // The mouse is not moved after this, so narrowing the ranges alone has to bring 600, 150 to 200,
  // 100.
  Call(7, 0, 0, 200);
  Call(8, 0, 0, 100);
  EXPECT_EQ(PollMouseDriver(), (Poll{200, 100, 0}));
}

TEST_F(MouseDriver, PositionsBelowZeroComeBackAsNegativeWords) {
  Call(7, 0, 0xFFFE, 636);
  Call(8, 0, 0xFFFE, 198);
  pc::SetMousePosition(-2, -2);
  pc::Registers r = Call(3);
  EXPECT_EQ(r.cx, 0xFFFE);
  EXPECT_EQ(r.dx, 0xFFFE);
}

TEST_F(MouseDriver, ButtonWordHasBitsForLeftRightAndMiddle) {
  for (int buttons : {0, 1, 2, 3, 4, 7}) {
    pc::SetMouseButtons(buttons);
    EXPECT_EQ(PollMouseDriver().buttons, buttons);
  }
}

TEST_F(MouseDriver, TextPointerMasksAreKept) {
  Call(0x0A, 0, 0xFFFF, 0xFF00);
  EXPECT_EQ(pc::CurrentMousePointer().textScreenMask, 0xFFFF);
  EXPECT_EQ(pc::CurrentMousePointer().textCursorMask, 0xFF00);
}

TEST_F(MouseDriver, EveryPollIsOneInputWait) {
  for (int i = 0; i < 5; ++i) PollMouseDriver();
  EXPECT_EQ(host::headless::CountedWaits().input, 5);
}

// The host may sleep once a loop's polls keep finding nothing new.
TEST_F(MouseDriver, PollsCountHowOftenInARowNothingChanged) {
  struct Step {
    const char* change;  // before the poll; a clock read breaks the run
    int repeats;         // given to that poll's wait
  };
  // clang-format off
  const Step steps[] = {
      {"", 0}, {"", 0}, {"", 1}, {"", 2},
      {"move", 3}, {"", 0}, {"", 1},
      {"press", 2}, {"", 0},
      {"clock", 0}, {"", 1}, {"", 2},
  };
  // clang-format on
  int x = 0;
  // A poll's wait is told how many polls before it in a row found nothing new. The poll that sees
  // the move is therefore still given 3, and the one after it starts again at 0.
  for (const Step& step : steps) {
    std::string change = step.change;
    if (change == "move") pc::SetMousePosition(x += 2, 0);
    if (change == "press") pc::SetMouseButtons(1);
    if (change == "clock") pc::TimeOfDay();
    PollMouseDriver();
    EXPECT_EQ(host::headless::CountedWaits().lastRepeats, step.repeats)
        << "step " << (&step - steps);
  }
}

TEST_F(MouseDriver, APollSeesInputDeliveredAtItsOwnWait) {
  // This replaces the idle waits from SetUp, so the third poll finds the script at its end. Script
  // positions count 320 across and the driver 640, so x 50 is read as 100 while y stays 50.
  host::headless::LoadScript("move 50 50\npress left\n");
  EXPECT_EQ(PollMouseDriver(), (Poll{100, 50, 0}));
  EXPECT_EQ(PollMouseDriver(), (Poll{100, 50, 1}));
  EXPECT_THROW(PollMouseDriver(), host::headless::ScriptEnded);
}

TEST_F(MouseDriver, UnknownFunctionsChangeNothing) {
  pc::Registers r = Call(0x24, 1, 2, 3);
  EXPECT_EQ(r.ax, 0x24);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(PollMouseDriver(), (Poll{320, 100, 0}));
}

}  // namespace
