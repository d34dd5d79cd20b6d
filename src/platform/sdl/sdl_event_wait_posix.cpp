// Sleeping until the window system has something for the window: on the X
// connection's socket, or on a Wayland compositor's connection.
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/sdl/sdl_host.h"
#include "platform/sdl/wayland_presenter.h"
#include "platform/sdl/x11_presenter.h"

namespace host::sdl {
namespace {

// Sleeps this short end with a precise sleep where an event wait counts
// whole milliseconds.
constexpr std::int64_t kPreciseSleepMicros = 2000;

int connection = -1;  // the X connection's socket; -1 elsewhere
bool onWayland = false;
bool signalled = false;

// Whether a sleep's ppoll ended for a signal; `result` its return.
bool Signalled(int result) { return result < 0 && errno == EINTR; }

}  // namespace

void FindWindowSystemConnection(SDL_Window* window) {
  onWayland = ConnectWayland(window);
  connection = onWayland ? -1 : ConnectX11(window);
}

// SDL's own wait pumps its queue several times on the way in and counts
// whole milliseconds; sleeping on the X connection costs one system call
// and keeps time to the microsecond. A signal ends the sleep too, and the
// next pump then hands SDL's quit event on.
bool WaitForEvents(std::int64_t micros) {
  signalled = false;
  if (micros <= 0 || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return false;
  if (TakePointerOnlyMoved()) {
    const std::int64_t gather =
        std::min(NextRefreshMicros() - RealMicros(), micros);
    if (gather > 0) {
      // Only a signal ends this sleep early; the moves wait for the pump.
      const timespec timeout{static_cast<time_t>(gather / 1000000),
                             static_cast<long>(gather % 1000000 * 1000)};
      signalled = Signalled(ppoll(nullptr, 0, &timeout, nullptr));
      return false;
    }
  }
  if (onWayland) return WaitForWaylandEvents(micros);
  if (connection < 0) {
    SDL_Event event;
    const int ms = static_cast<int>((micros - kPreciseSleepMicros / 2) / 1000);
    if (micros <= kPreciseSleepMicros)
      SleepMicros(micros);
    else if (SDL_WaitEventTimeout(&event, ms))
      HandleEvent(event);
    return false;
  }
  // A round trip reads the events that came meanwhile off the connection
  // into the display library's queue, where the socket no longer shows
  // them.
  if (X11EventsQueued()) return false;
  pollfd socket{connection, POLLIN, 0};
  const timespec timeout{static_cast<time_t>(micros / 1000000),
                         static_cast<long>(micros % 1000000 * 1000)};
  const int result = ppoll(&socket, 1, &timeout, nullptr);
  signalled = Signalled(result);
  return result == 0;
}

bool WaitEndedBySignal() { return signalled; }

}  // namespace host::sdl
