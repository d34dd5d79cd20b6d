// A build without Wayland: the window never finds a compositor of its own,
// and SDL's own framebuffer serves wherever it runs.
#include "platform/sdl/wayland_presenter.h"

namespace host::sdl {

bool ConnectWayland(SDL_Window*) { return false; }
bool OpenWaylandFramebuffer() { return false; }
void CloseWaylandFramebuffer() {}
SDL_Surface* WaylandFramebuffer() { return nullptr; }
bool SendWaylandFramebuffer(const std::vector<SDL_Rect>&, bool) {
  return false;
}
bool WaitForWaylandEvents(std::int64_t) { return false; }
bool StandInForEgl(bool) { return false; }
void DropEglStandIn() {}

}  // namespace host::sdl
