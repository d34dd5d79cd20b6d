// The SDL window's presenter on a Wayland compositor: the window system's
// own code, kept behind these few calls so that the rest of the SDL host
// knows only SDL. ConnectWayland is false elsewhere, and so is
// OpenWaylandFramebuffer, which puts a framebuffer of our own in place of
// SDL's, which goes through an OpenGL renderer there.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace host::sdl {

bool ConnectWayland(SDL_Window* window);
bool OpenWaylandFramebuffer();
void CloseWaylandFramebuffer();
// The picture to draw into, as large as the window in pixels: another one
// after the window's size changed; null when none could be made.
SDL_Surface* WaylandFramebuffer();
// Sends the drawn picture, only `rects` of it unless `whole`; false when
// the compositor holds every buffer: it is tried again after its events.
bool SendWaylandFramebuffer(const std::vector<SDL_Rect>& rects, bool whole);
// WaitForEvents (sdl_host.h) on the compositor's connection.
bool WaitForWaylandEvents(std::int64_t micros);
// On a Wayland compositor, unless the player chose a renderer or an EGL:
// puts the EGL that draws nothing in the system's place for the window
// that is made next, and says so; DropEglStandIn takes it away again.
bool StandInForEgl(bool rendererChosen);
void DropEglStandIn();

}  // namespace host::sdl
