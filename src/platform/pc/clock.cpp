// The BIOS time-of-day clock: seconds since midnight from the machine clock.
#include <cmath>

#include "platform/host.h"
#include "platform/pc/internal.h"

namespace pc {

void ResetClock() {}

float TimeOfDay() {
  host::Wait(host::WaitKind::Clock, host::kNoDeadline,
             CountRepeat(Poller::Clock));
  double seconds = std::fmod(
      host::StartTimeOfDay() + static_cast<double>(host::NowMicros()) / 1e6,
      86400.0);
  if (seconds < 0) seconds += 86400.0;
  // Rounding to single precision may reach 86400 just before midnight.
  float result = static_cast<float>(seconds);
  return result >= 86400.0f ? 0.0f : result;
}

}  // namespace pc
