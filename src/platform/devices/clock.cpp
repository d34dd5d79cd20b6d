// The BIOS time-of-day clock: seconds since midnight from the machine clock.
#include <cmath>

#include "platform/devices/internal.h"
#include "platform/host.h"

namespace pc {

float TimeOfDay() {
  host::Wait(host::WaitKind::Clock, host::kNoDeadline,
             CountRepeat(Poller::Clock));
  double seconds =
      host::StartTimeOfDay() + static_cast<double>(host::NowMicros()) / 1e6;
  // Busy pauses read the clock thousands of times; within the first two
  // days one subtraction is exact and gives what fmod gives.
  if (seconds >= 86400.0 && seconds < 2 * 86400.0)
    seconds -= 86400.0;
  else if (seconds < 0 || seconds >= 86400.0)
    seconds = std::fmod(seconds, 86400.0);
  if (seconds < 0) seconds += 86400.0;
  // Rounding to single precision may reach 86400 just before midnight.
  float result = static_cast<float>(seconds);
  return result >= 86400.0f ? 0.0f : result;
}

}  // namespace pc
