// Real time from the performance counter, and the time of day at its
// start; the machine clock follows it through the session
// (platform/session/session.h).
#include <time.h>

#include <cerrno>

#include "platform/host.h"
#include "platform/sdl/sdl_host.h"

namespace host {
namespace {

Uint64 startCounter = 0;
Uint64 counterHz = 1;
double startTimeOfDay = 0;

}  // namespace

namespace sdl {

void StartClock() {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  startCounter = SDL_GetPerformanceCounter();
  counterHz = SDL_GetPerformanceFrequency();
  tm local{};
  localtime_r(&wall.tv_sec, &local);
  startTimeOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                   wall.tv_nsec / 1e9;
}

void SleepMicros(std::int64_t micros) {
  if (micros <= 0) return;
  timespec pause{static_cast<time_t>(micros / 1000000),
                 static_cast<long>(micros % 1000000 * 1000)};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

std::int64_t RealMicros() {
  const Uint64 ticks = SDL_GetPerformanceCounter() - startCounter;
  // Whole seconds and the rest apart, so that the product cannot overflow.
  return static_cast<std::int64_t>(ticks / counterHz * 1000000 +
                                   ticks % counterHz * 1000000 / counterHz);
}

double StartWallTimeOfDay() { return startTimeOfDay; }

}  // namespace sdl
}  // namespace host
