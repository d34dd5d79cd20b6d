#include "app/delay.h"

#include "platform/machine.h"

namespace {
constexpr float kSecondsPerDay = 86400.0f;
}

void Delay(float seconds) {
  const float start = pc::TimeOfDay();
  float previous = start;
  float midnights = 0.0f;
  float now = 0.0f;
  // The clock starts again from 0 at midnight; a reading below the one
  // before it means midnight has passed, so the wait goes on against the
  // unwrapped time and still ends.
  do {
    const float reading = pc::TimeOfDay();
    if (reading < previous) midnights += kSecondsPerDay;
    previous = reading;
    now = reading + midnights;
  } while (!(start + seconds < now));
}
