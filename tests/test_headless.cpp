/*
 * Checks the host that stands in for screen, input, sound and clock when tests run without a
 * machine. A script is queued with LoadScript, and each wait for input, made here by polling the
 * mouse or reading a key, delivers its next step. Time is a counter that moves only by fixed
 * rules, so the tests can expect exact microseconds. The host's state is shared by the whole
 * process, which is why the fixture sets up a fresh machine before every test. Running out of
 * script, or never asking for input, ends the run with an exception.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/delay.h"
#include "platform/devices/devices.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "support/machine.h"

namespace {

namespace headless = host::headless;
using support::RunEnd;

using MouseState = support::DriverPoll;

MouseState PollMouse() { return support::PollMouseDriver(); }

class Headless : public ::testing::Test {
 protected:
  void SetUp() override { support::FreshMachine(); }
};

TEST_F(Headless, EachInputWaitDeliversOneStep) {
  // Driver x is twice the pixel x, so 100.5 becomes 201, while y is unchanged. Buttons are bits: 1
  // left, 2 right, 3 both. A click makes three steps, move, press and release, so these five lines
  // take seven polls and the eighth finds the script ended.
  headless::LoadScript(R"(
    # pixels: x halves become driver units
    move 100.5 50
    press right
    press both
    release
    click 10 20
  )");
  const MouseState expected[] = {
      {201, 50, 0}, {201, 50, 2}, {201, 50, 3}, {201, 50, 0},
      {20, 20, 0},  {20, 20, 1},  {20, 20, 0},
  };
  for (const MouseState& state : expected) EXPECT_EQ(PollMouse(), state);
  EXPECT_TRUE(headless::ScriptFinished());
  EXPECT_THROW(PollMouse(), headless::ScriptEnded);
}

TEST_F(Headless, KeysByName) {
  struct Case {
    const char* name;
    std::string key;
  };
  const Case cases[] = {
      {"1", "1"},
      {"a", "a"},
      {"ENTER", "\r"},
      {"ESC", "\x1b"},
      {"SPACE", " "},
      {"F1", std::string("\0;", 2)},
      {"F10", std::string("\0D", 2)},
      {"UP", std::string("\0H", 2)},
  };
  for (const Case& c : cases) {
    support::FreshMachine();
    headless::LoadScript(std::string("key ") + c.name);
    // The first read finds no key, and its wait delivers the step; the key comes back from the
    // second read. Keys without a character arrive as a NUL followed by the scan code, such as ';'
    // (59) for F1.
    EXPECT_EQ(pc::ReadKey(), "");
    EXPECT_EQ(pc::ReadKey(), c.key) << c.name;
  }
}

TEST_F(Headless, OnlyTheHostsRulesMoveTheClock) {
  EXPECT_EQ(host::NowMicros(), 0);
  headless::LoadScript("move 1 1\nwait 2.5\n");
  PollMouse();
  EXPECT_EQ(host::NowMicros(), 0);  // delivering input takes no time
  PollMouse();
  EXPECT_EQ(host::NowMicros(), 2'500'000);
  // A clock wait without a deadline takes 1 ms. A device wait with a deadline ahead jumps straight
  // to it.
  host::Wait(host::WaitKind::Clock, host::kNoDeadline, 0);
  EXPECT_EQ(host::NowMicros(), 2'501'000);
  host::Wait(host::WaitKind::Device, 3'000'000, 0);
  EXPECT_EQ(host::NowMicros(), 3'000'000);
  // A deadline already behind must not turn the clock back or leave it standing; it costs the same
  // 1 ms.
  host::Wait(host::WaitKind::Device, 1'000, 0);  // already past
  EXPECT_EQ(host::NowMicros(), 3'001'000);
}

TEST_F(Headless, TimeOfDayFollowsTheMachineClockAndWrapsAtMidnight) {
  support::FreshMachine(86399.0);
  // The read itself takes 1 ms, hence 86399.001. The wide tolerance is needed because neighbouring
  // floats of this size are about 0.008 apart.
  EXPECT_NEAR(pc::TimeOfDay(), 86399.001f, 0.01);
  // 86399.001 + 1.5 = 86400.501, which wraps to 0.501, and the next read adds its 1 ms.
  // CurrentTimeOfDay then gives the same 0.502 because it only looks and does not wait.
  headless::AdvanceMicros(1'500'000);
  EXPECT_NEAR(pc::TimeOfDay(), 0.502f, 0.001);
  EXPECT_NEAR(headless::CurrentTimeOfDay(), 0.502, 1e-9);
}

TEST_F(Headless, EveryTimeOfDayReadIsAClockWait) {
  float first = pc::TimeOfDay();
  for (int i = 0; i < 99; ++i) pc::TimeOfDay();
  EXPECT_EQ(host::headless::CountedWaits().clock, 100);
  // This is read 101, 100 ms after the first one.
  EXPECT_NEAR(pc::TimeOfDay() - first, 0.1f, 0.01);
}

TEST_F(Headless, ClockStepSetsTheTimeOfDayWithoutTakingAWait) {
  headless::LoadScript("wait 5\nclock 86399.5\nwait 1\n");
  PollMouse();
  EXPECT_NEAR(headless::CurrentTimeOfDay(), 36005.0, 1e-9);
  // The clock step shares this poll with the "wait 1" after it: the time is set to 86399.5, then
  // one second passes midnight to 0.5.
  PollMouse();
  EXPECT_NEAR(headless::CurrentTimeOfDay(), 0.5, 1e-9);
  EXPECT_NEAR(pc::TimeOfDay(), 0.501f, 1e-4);
}

TEST_F(Headless, SnapKeepsTheVisiblePageAndTheFrameAtThatMoment) {
  pc::SetGraphicsMode();
  pc::SelectPages(0, 1);
  headless::LoadScript("snap before\nwait 1\nsnap after\n");
  // The first poll takes "before" with pixel 4 and then waits a second. The second takes "after"
  // with pixel 9 and then finds the script at its end, so it throws with the snapshot already
  // stored. "before" must be a copy, or it would show 9 too.
  pc::PagePixels(1)[0] = 4;
  PollMouse();
  pc::PagePixels(1)[0] = 9;
  EXPECT_THROW(PollMouse(), headless::ScriptEnded);
  EXPECT_EQ(headless::SnapshotNamed("before").page[0], 4);
  EXPECT_EQ(headless::SnapshotNamed("after").page[0], 9);
  const pc::Frame& frame = headless::SnapshotNamed("after").frame;
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 200);
  EXPECT_EQ(frame.pixels[0], pc::kPalette[9]);
  EXPECT_EQ(headless::SnapshotNamed("after").atMicros, 1'000'000);
  EXPECT_THROW(headless::SnapshotNamed("missing"), std::out_of_range);
}

TEST_F(Headless, BadLinesAreReportedWithTheirNumber) {
  struct Case {
    const char* script;
    int line;
  };
  const Case cases[] = {
      {"jump 1 2", 1},
      {"move 1\n", 1},
      {"\n# fine\nmove 1.25 3", 3},
      {"move 1 2.5", 1},
      {"press middle", 1},
      {"release now", 1},
      {"wait -1", 1},
      {"wait soon", 1},
      {"key", 1},
      {"key NOPE", 1},
      {"key F13", 1},
      {"clock 86400", 1},
      {"move 1 1\nclick 1 x", 2},
      {"snap", 1},
  };
  for (const Case& c : cases) {
    try {
      headless::LoadScript(c.script);
      ADD_FAILURE() << "accepted: " << c.script;
    } catch (const headless::ScriptError& error) {
      EXPECT_EQ(error.line, c.line) << c.script;
      EXPECT_NE(
          std::string(error.what()).find("line " + std::to_string(c.line)),
          std::string::npos)
          << error.what();
    }
  }
}

TEST_F(Headless, AppendedStepsRunAfterTheRest) {
  headless::LoadScript("move 1 1");
  headless::AppendScript("move 2 2");
  EXPECT_EQ(PollMouse().x, 2);
  EXPECT_EQ(PollMouse().x, 4);
  headless::LoadScript("move 3 3");
  EXPECT_EQ(PollMouse().x, 6);
  EXPECT_EQ(headless::ScriptLine(), 1);
}

// RunScripted turns the ways a run can end into a value. With an empty script the poll has nothing
// to deliver, while "wait 1" supplies the one step it needs, so the function returns normally.
TEST_F(Headless, EndingTheProgramUnwindsToTheTest) {
  EXPECT_EQ(support::RunScripted("", [] { pc::EndProgram(); }),
            RunEnd::ProgramEnded);
  EXPECT_EQ(support::RunScripted("", [] { PollMouse(); }), RunEnd::ScriptEnded);
  EXPECT_EQ(support::RunScripted("wait 1", [] { PollMouse(); }),
            RunEnd::Returned);
}

TEST_F(Headless, ALoopThatNeverWaitsForInputStalls) {
  // The limit is in seconds of machine time. Each clock read takes 1 ms, so the loop is stopped
  // after about 2000 reads, and the upper bound checks that it is stopped promptly.
  headless::SetStallLimit(2.0);
  auto spinForever = [] {
    for (;;) pc::TimeOfDay();
  };
  EXPECT_THROW(spinForever(), headless::Stalled);
  EXPECT_GT(host::NowMicros(), 2'000'000);
  EXPECT_LT(host::NowMicros(), 2'100'000);
}

// The fuzz targets' step: a pause ends at its second read of the clock
// while nothing is timed to arrive, and an event timed `at T` still
// arrives at T, the clock moving 1 ms a read until then.
TEST_F(Headless, AnIdleClockStepPassesOnlyWhileNoEventIsTimed) {
  headless::Player().SetIdleClockStep(4'000'000);
  // The two reads fall at 4 and 8 seconds. The 4 seconds between them exceed the 3 asked for, so
  // the delay ends there.
  Delay(3.0f);
  EXPECT_EQ(headless::CountedWaits().clock, 2);
  EXPECT_EQ(host::NowMicros(), 8'000'000);

  // With an event due at 8.0025, reads move to 8.001, 8.002 and 8.003. By then its time has passed
  // and nothing else is timed, so the next read takes the full 4 seconds, to 12.003.
  headless::LoadScript("move 10 20 at 8.0025\nwait 1\n");
  pc::TimeOfDay();
  pc::TimeOfDay();
  EXPECT_EQ(host::NowMicros(), 8'002'000);
  pc::TimeOfDay();
  EXPECT_EQ(host::NowMicros(), 8'003'000);
  pc::TimeOfDay();
  EXPECT_EQ(host::NowMicros(), 12'003'000);
  EXPECT_EQ(PollMouse(), (MouseState{20, 20, 0}));
}

TEST_F(Headless, QueuedAudioIsCapturedWithItsMachineTime) {
  const std::uint8_t samples[] = {128, 130, 126, 128};
  headless::AdvanceMicros(5000);
  // Two frames of two channels make the four bytes expected below.
  host::QueueAudio(samples, 2, 22050, 2);
  ASSERT_EQ(headless::CapturedAudio().size(), 1u);
  const headless::AudioChunk& chunk = headless::CapturedAudio()[0];
  EXPECT_EQ(chunk.samples, std::vector<std::uint8_t>(samples, samples + 4));
  EXPECT_EQ(chunk.rateHz, 22050);
  EXPECT_EQ(chunk.channels, 2);
  EXPECT_EQ(chunk.queuedAtMicros, 5000);
  // chunk refers into the captured list, so it must not be used after this Reset.
  headless::Reset();
  EXPECT_TRUE(headless::CapturedAudio().empty());
}

}  // namespace
