// The SDL window on an X server: the window system's own code, kept behind
// these few calls so that the rest of the SDL host knows only SDL.
// ConnectX11 is -1 elsewhere, and OpenX11Framebuffer false, where SDL's
// own framebuffer serves.
#pragma once

#include <SDL.h>

#include <vector>

namespace host::sdl {

// The X connection's socket, to sleep on; -1 when the window is on no X
// server.
int ConnectX11(SDL_Window* window);
// Stops the pointer reports that SDL asks for through the input extension
// (from the whole screen, and with every axis), in place of the window's
// plain ones; three round trips, which the first picture need not wait
// for.
void StopX11ExtendedMotion();
// Events that a reply or a flush read off the connection into the X
// library's queue, where the socket no longer shows them.
bool X11EventsQueued();
// Reads what the connection has and takes the window's pointer moves from
// the head of the X library's queue, for a pump that SDL's need not follow:
// true when nothing else came, with `moved` and the last move's place in
// the window. Otherwise what came goes to SDL's pump, the last move taken
// first.
bool TakeX11PointerMoves(bool& moved, int& windowX, int& windowY);
// Before SDL's pump: the last move taken, if SDL has not seen it, goes in
// front of the queue, so that SDL knows where the pointer is.
void ReturnX11PointerMove();

// A framebuffer in memory shared with the X server, in place of SDL's,
// which waits for a round trip at every present.
bool OpenX11Framebuffer();
void CloseX11Framebuffer();
// The picture to draw into, as large as the window in pixels: another one
// after the window's size changed; null when none could be made.
SDL_Surface* X11Framebuffer();
// Before the picture is drawn into: the server may not have read what was
// last sent.
void AwaitX11FramebufferRead();
// Sends the drawn picture, only `rects` of it unless `whole`. Unless
// `awaitRead`, the server need not have read it before this returns: the
// next drawing waits for that, and an event that came meanwhile (a
// moving pointer's) says that it has.
void SendX11Framebuffer(const std::vector<SDL_Rect>& rects, bool whole,
                        bool awaitRead);

}  // namespace host::sdl
