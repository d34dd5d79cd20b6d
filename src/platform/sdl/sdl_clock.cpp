// Real time from the performance counter, and the time of day at its
// start; the machine clock follows it through the session
// (platform/session/session.h).
#include "platform/host.h"
#include "platform/sdl/sdl_host.h"
#include "platform/system/system.h"

namespace host {
namespace {

Uint64 startCounter = 0;
Uint64 counterHz = 1;
double startTimeOfDay = 0;

}  // namespace

namespace sdl {

void StartClock() {
  startTimeOfDay = os::LocalTimeOfDay();
  startCounter = SDL_GetPerformanceCounter();
  counterHz = SDL_GetPerformanceFrequency();
}

void SleepMicros(std::int64_t micros) { os::SleepMicros(micros); }

std::int64_t RealMicros() {
  const Uint64 ticks = SDL_GetPerformanceCounter() - startCounter;
  // Whole seconds and the rest apart, so that the product cannot overflow.
  return static_cast<std::int64_t>(ticks / counterHz * 1000000 +
                                   ticks % counterHz * 1000000 / counterHz);
}

double StartWallTimeOfDay() { return startTimeOfDay; }

}  // namespace sdl
}  // namespace host
