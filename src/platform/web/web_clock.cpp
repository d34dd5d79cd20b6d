// Real time from the page's monotonic clock, the time of day at its start,
// and the sleep that hands control back to the page.
#include <emscripten.h>

#include <cmath>

#include "platform/host.h"
#include "platform/web/web_host.h"

namespace host::web {
namespace {

double startMillis = 0;
double startTimeOfDay = 0;
bool waitingForInput = false;

}  // namespace

// clang-format off
// The page's `time` parameter (seconds since midnight) fixes the time of
// day, which seeds the mines, as a test script's `clock` step does; else
// it is the player's local time.
EM_JS(double, page_time_of_day, (), { return Module.page.timeOfDay(); });
EM_ASYNC_JS(void, page_sleep, (double millis, int forInput), {
  await Module.page.sleep(millis, forInput);
});
// clang-format on

void StartClock() {
  startMillis = emscripten_get_now();
  startTimeOfDay = page_time_of_day();
}

std::int64_t RealMicros() {
  return static_cast<std::int64_t>(
      std::floor((emscripten_get_now() - startMillis) * 1000.0));
}

double StartWallTimeOfDay() { return startTimeOfDay; }

void SetWaitingForInput(bool waiting) { waitingForInput = waiting; }

void SleepMicros(std::int64_t micros) {
  if (micros <= 0) return;
  page_sleep(
      micros == kNoDeadline ? HUGE_VAL : static_cast<double>(micros) / 1000.0,
      waitingForInput ? 1 : 0);
}

}  // namespace host::web
