// The headless host: a clock the test moves, no window, no sound device.
#include <stdexcept>

#include "platform/host.h"

namespace host {
namespace {
std::int64_t nowMicros = 0;
}

void Start(int, char**) {}
std::int64_t NowMicros() { return nowMicros; }
double StartTimeOfDay() { return 36000.0; }
void Wait(WaitKind kind, std::int64_t deadlineMicros, int) {
  if (kind == WaitKind::Device && deadlineMicros != kNoDeadline)
    nowMicros = deadlineMicros;
  else
    nowMicros += 1000;
}
void QueueAudio(const std::uint8_t*, std::size_t, int, int) {}
void End() { throw std::runtime_error("program ended"); }

}  // namespace host
