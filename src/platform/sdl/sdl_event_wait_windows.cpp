// Sleeping until Windows has a message for the window: its messages come to
// the thread that made it, and a wait on the thread's queue wakes for them
// as a wait on the X connection does.
#include <algorithm>

#include "platform/sdl/sdl_host.h"
#include "platform/system/win32.h"

namespace host::sdl {

void FindWindowSystemConnection(SDL_Window*) {}

bool WaitForEvents(std::int64_t micros) {
  if (micros <= 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return false;
  if (TakePointerOnlyMoved()) {
    const std::int64_t gather =
        std::min(NextRefreshMicros() - RealMicros(), micros);
    if (gather > 0) {
      SleepMicros(gather);
      return false;
    }
  }
  return os::WaitForThreadMessages(micros);
}

bool WaitEndedBySignal() { return false; }

}  // namespace host::sdl
