#include <gtest/gtest.h>

#include "app/delay.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "support/machine.h"

namespace {

// The time-of-day clock is single precision: near midnight its readings lie
// 1/128 s apart, so a pause can come out that much short.
constexpr double kClockStepSeconds = 1.0 / 128;

struct DelayCase {
  double startTimeOfDay;
  float seconds;
};

// A pause that never ended would stall the machine clock and fail the test
// instead of hanging it.
TEST(Delay, LastsItsTimeOnTheMachineClockAndEndsAcrossMidnight) {
  const DelayCase cases[] = {
      {36000.0, 0.5f}, {36000.0, 0.2f}, {0.0, 0.5f},
      {50000.3, 3.0f}, {86399.8, 0.5f}, {86399.99, 0.2f},
      {86399.5, 0.5f}, {86399.0, 2.0f}, {86390.0, 0.5f},
  };
  for (const DelayCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "Delay(" << c.seconds << ") from " << c.startTimeOfDay);
    support::FreshMachine(c.startTimeOfDay);
    const std::int64_t before = host::NowMicros();
    EXPECT_NO_THROW(Delay(c.seconds)) << "the pause did not end";
    const double elapsed = (host::NowMicros() - before) / 1e6;
    EXPECT_GE(elapsed, c.seconds - kClockStepSeconds);
    EXPECT_LT(elapsed, c.seconds + 0.1);
  }
}

}  // namespace
