// A build without the X libraries: the window sleeps through SDL's own
// wait, and SDL's own framebuffer serves on an X server.
#include "platform/sdl/x11_presenter.h"

namespace host::sdl {

int ConnectX11(SDL_Window*) { return -1; }
bool X11EventsQueued() { return false; }
bool TakeX11PointerMoves(bool& moved, int&, int&) {
  moved = false;
  return false;
}
void ReturnX11PointerMove() {}
void StopX11ExtendedMotion() {}
bool OpenX11Framebuffer() { return false; }
void CloseX11Framebuffer() {}
SDL_Surface* X11Framebuffer() { return nullptr; }
void AwaitX11FramebufferRead() {}
void SendX11Framebuffer(const std::vector<SDL_Rect>&, bool, bool) {}

}  // namespace host::sdl
