// The window and the way the display reaches it: the display's picture is
// scaled here to its shown size (whole factors, then one mild linear step;
// see PictureScaler) straight into the window's framebuffer, and only the
// shown pixels that its changes reach are redone and sent to the window
// system. Nothing is sent while the picture stays the same.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/devices/devices.h"
#include "platform/host.h"
#include "platform/present/area_memory.h"
#include "platform/present/picture_scaler.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/wayland_presenter.h"
#include "platform/sdl/x11_presenter.h"

namespace host::sdl {
namespace {

// Presents come at most once a display refresh: more would never be seen,
// and a fast mouse would otherwise present on every one of its reports.
// A display that does not say its rate is taken to refresh at 60 Hz.
constexpr int kUsualRefreshHz = 60;
std::int64_t presentGapMicros = 1000000 / kUsualRefreshHz;

SDL_Window* window = nullptr;
// Whose framebuffer the window has: SDL's, or our own on a Wayland
// compositor or an X server.
enum class Framebuffer { Sdl, Wayland, X11 };
Framebuffer framebuffer = Framebuffer::Sdl;
present::PixelAspect aspect = present::PixelAspect::Classic;

pc::DisplayOutput display;
present::PictureScaler scaler;
present::AreaMemory memory;
std::vector<std::uint32_t> scaled;  // for a window of another pixel format
// Changed in the display's picture, not yet drawn into the framebuffer:
// drawing waits for the present, so that an X server that may still read
// the last one has had a refresh to say it has. Beyond this many
// rectangles the whole picture is drawn.
constexpr std::size_t kMostUndrawnRects = 64;
std::vector<pc::Rect> undrawn;
bool undrawnWhole = false;
// Drawn into the framebuffer, not yet sent to the window system.
std::vector<SDL_Rect> unsent;
bool unsentWhole = false;

// The window surface that has the whole picture; another one (the window
// was resized) starts empty.
const SDL_Surface* drawnSurface = nullptr;
int drawnWidth = 0, drawnHeight = 0;

bool presentNeeded = true;
std::int64_t lastPresentMicros = 0;
std::int64_t lastCheckMicros = 0;
bool checkDeferred = false;

bool desktopPointerShown = true;
bool minimumSizeSet = false;

// Pixels as the display gives them, 0xAARRGGBB, go straight in.
bool TakesFramePixels(const SDL_Surface* surface) {
  const SDL_PixelFormat* format = surface->format;
  return format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000 &&
         format->Gmask == 0x0000FF00 && format->Bmask == 0x000000FF;
}

// Where the picture's top left pixel lies in the window surface.
std::uint8_t* PictureOrigin(SDL_Surface* surface, const pc::Rect& shown) {
  return static_cast<std::uint8_t*>(surface->pixels) +
         static_cast<std::ptrdiff_t>(shown.y) * surface->pitch +
         static_cast<std::ptrdiff_t>(shown.x) * surface->format->BytesPerPixel;
}

// Scales `area` of the picture into the window surface, where the picture
// lies at `shown`.
void PutArea(SDL_Surface* surface, const pc::Rect& shown,
             const present::PictureScaler::Area& area) {
  const std::uint32_t* frame = display.Picture().pixels.data();
  std::uint8_t* origin = PictureOrigin(surface, shown);
  if (TakesFramePixels(surface)) {
    scaler.Scale(frame, reinterpret_cast<std::uint32_t*>(origin),
                 surface->pitch / 4, area);
    return;
  }
  scaled.resize(static_cast<std::size_t>(shown.width) * shown.height);
  scaler.Scale(frame, scaled.data(), area);
  const std::size_t first =
      static_cast<std::size_t>(area.top) * shown.width + area.left;
  SDL_ConvertPixels(
      area.right - area.left, area.bottom - area.top, SDL_PIXELFORMAT_ARGB8888,
      scaled.data() + first, shown.width * 4, surface->format->format,
      origin + static_cast<std::ptrdiff_t>(area.top) * surface->pitch +
          static_cast<std::ptrdiff_t>(area.left) *
              surface->format->BytesPerPixel,
      surface->pitch);
}

// The shown pixels that a changed rectangle of the picture reaches, put
// into the window surface; a blinking line's two pictures come from memory.
present::PictureScaler::Area PutChanged(SDL_Surface* surface,
                                        const pc::Rect& shown,
                                        const pc::Rect& changed) {
  if (TakesFramePixels(surface))
    return memory
        .PutChanged(
            scaler, display.Picture(), changed,
            reinterpret_cast<std::uint32_t*>(PictureOrigin(surface, shown)),
            surface->pitch / 4)
        .area;
  const present::PictureScaler::Area area =
      scaler.Reached(changed.x, changed.y, changed.x + changed.width - 1,
                     changed.y + changed.height - 1);
  if (area.right > area.left && area.bottom > area.top)
    PutArea(surface, shown, area);
  return area;
}

// Ours on an X server gives way to SDL's when a new one cannot be made.
SDL_Surface* FramebufferSurface() {
  switch (framebuffer) {
    case Framebuffer::Wayland:
      return WaylandFramebuffer();
    case Framebuffer::X11:
      if (SDL_Surface* surface = X11Framebuffer()) return surface;
      CloseX11Framebuffer();
      framebuffer = Framebuffer::Sdl;
      break;
    case Framebuffer::Sdl:
      break;
  }
  return SDL_GetWindowSurface(window);
}

// Brings the display's picture up to date, all of it when `whole`, and
// keeps what changed in `undrawn`.
void TakeChanges(bool whole) {
  const std::vector<pc::Rect>& changed = display.Update(whole);
  if (whole || undrawn.size() + changed.size() > kMostUndrawnRects) {
    undrawnWhole = true;
    undrawn.clear();
  } else if (!undrawnWhole) {
    undrawn.insert(undrawn.end(), changed.begin(), changed.end());
  }
}

// Draws the display's changes into the window's framebuffer: the black
// letterbox and the whole picture when the window lost what it showed,
// otherwise only the shown pixels that the changes reach. What is drawn
// waits in `unsent` for the window system.
void DrawChanges() {
  SDL_Surface* surface = FramebufferSurface();
  if (!surface) return;
  bool whole = undrawnWhole || surface != drawnSurface ||
               surface->w != drawnWidth || surface->h != drawnHeight;
  const pc::Rect shown = present::FitPicture(surface->w, surface->h, aspect);
  const pc::Frame& frame = display.Picture();
  whole =
      scaler.Configure(frame.width, frame.height, shown.width, shown.height) ||
      whole;
  const std::vector<pc::Rect> changed = std::move(undrawn);
  undrawn.clear();
  undrawnWhole = false;
  if (!whole && changed.empty()) return;
  if (framebuffer == Framebuffer::X11) AwaitX11FramebufferRead();
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  if (whole) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (shown.width > 0 && shown.height > 0)
      PutArea(surface, shown, scaler.WholeArea());
    unsentWhole = true;
    unsent.clear();
  } else {
    for (const pc::Rect& rect : changed) {
      const present::PictureScaler::Area area =
          PutChanged(surface, shown, rect);
      if (area.right <= area.left || area.bottom <= area.top) continue;
      if (!unsentWhole)
        unsent.push_back({shown.x + area.left, shown.y + area.top,
                          area.right - area.left, area.bottom - area.top});
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  drawnSurface = surface;
  drawnWidth = surface->w;
  drawnHeight = surface->h;
}

// False when nothing could go out yet: what was drawn stays unsent.
bool SendDrawn() {
  if (framebuffer == Framebuffer::Wayland) {
    if (!SendWaylandFramebuffer(unsent, unsentWhole)) return false;
  } else if (framebuffer == Framebuffer::X11) {
    SendX11Framebuffer(unsent, unsentWhole, !PointerMovedLately());
  } else if (unsentWhole) {
    SDL_UpdateWindowSurface(window);
  } else if (!unsent.empty()) {
    SDL_UpdateWindowSurfaceRects(window, unsent.data(),
                                 static_cast<int>(unsent.size()));
  }
  unsentWhole = false;
  unsent.clear();
  return true;
}

// A renderer of the player's choice gets SDL's usual framebuffer.
bool RendererChosen() {
  return SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr ||
         SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) != nullptr;
}

void FindRefreshRate() {
  SDL_DisplayMode mode{};
  const int index = SDL_GetWindowDisplayIndex(window);
  const int hz = index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 &&
                         mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : kUsualRefreshHz;
  presentGapMicros = 1000000 / hz;
}

// The picture is scaled by our own code, so the window only needs a
// framebuffer, not an OpenGL renderer, which would cost tens of MiB and a
// tenth of a second at start and upload and draw the whole picture at
// every present. On an X server ours need not wait for a round trip at
// each present, as SDL's does (SDL's stays where ours cannot be made); on
// a Wayland compositor, where SDL has no framebuffer but a renderer's,
// ours does without one. A renderer of the player's choice (SDL_RENDER_DRIVER,
// SDL_FRAMEBUFFER_ACCELERATION), or another window system, gets SDL's
// usual framebuffer.
void ChooseFramebuffer() {
  framebuffer = Framebuffer::Sdl;
  if (RendererChosen()) return;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (OpenX11Framebuffer()) framebuffer = Framebuffer::X11;
  } else if (OpenWaylandFramebuffer()) {
    framebuffer = Framebuffer::Wayland;
  }
}

SDL_Window* MakeWindow(int width, int height, Uint32 flags) {
  SDL_Window* made =
      SDL_CreateWindow("MORLEX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       width, height, flags);
  if (!made) return nullptr;
  minimumSizeSet = false;
  FindWindowSystemConnection(made);
  return made;
}

// The desktop's work area costs the X server a round trip: it is read only
// when the window's size depends on it.
int ChooseScale(int asked) {
  if (asked > 0) return asked;
  SDL_Rect usable{0, 0, 1280, 960};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
    SDL_GetDisplayBounds(0, &usable);
  return present::LargestWholeScale(usable.w, usable.h, aspect);
}

}  // namespace

bool OpenWindow(const WindowSettings& settings) {
  aspect = settings.aspect;
  const int scale = ChooseScale(settings.scale);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const int width = present::PictureUnitWidth(aspect) * scale;
  const int height = present::PictureUnitHeight(aspect) * scale;
  const bool standIn = StandInForEgl(RendererChosen());
  window = MakeWindow(width, height, flags);
  if (window) ChooseFramebuffer();
  // Without our framebuffer the window needs SDL's, and the real EGL.
  if (standIn && (!window || framebuffer != Framebuffer::Wayland)) {
    if (window) SDL_DestroyWindow(window);
    DropEglStandIn();
    window = MakeWindow(width, height, flags);
    if (window) ChooseFramebuffer();
  }
  if (!window) return false;
  FindRefreshRate();
  return FramebufferSurface() != nullptr;
}

// The smallest size is only a hint to the window manager, for the player's
// resizing, and SDL asks the X server for the window's hints first: a
// round trip that the first picture need not wait for, nor the pointer's
// reports the three of their own.
void FinishWindowSetUp() {
  if (minimumSizeSet || !window) return;
  minimumSizeSet = true;
  SDL_SetWindowMinimumSize(window, present::PictureUnitWidth(aspect),
                           present::PictureUnitHeight(aspect));
  StopX11ExtendedMotion();
}

void CloseWindow() {
  if (framebuffer == Framebuffer::Wayland) CloseWaylandFramebuffer();
  if (framebuffer == Framebuffer::X11) CloseX11Framebuffer();
  framebuffer = Framebuffer::Sdl;
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  drawnSurface = nullptr;
}

bool PresentIfNeeded(bool busy) {
  if (!window) return false;
  const std::int64_t now = RealMicros();
  const bool due = checkDeferred && now - lastPresentMicros >= presentGapMicros;
  if (busy && !presentNeeded && !due &&
      now - lastCheckMicros < presentGapMicros)
    return false;
  lastCheckMicros = now;
  TakeChanges(presentNeeded);
  presentNeeded = false;
  checkDeferred = false;
  const bool waiting = !undrawn.empty() || !unsent.empty();
  if (!undrawnWhole && !unsentWhole && !waiting) return false;
  if (!undrawnWhole && !unsentWhole &&
      now - lastPresentMicros < presentGapMicros) {
    checkDeferred = true;
    return false;
  }
  DrawChanges();
  if (!unsentWhole && unsent.empty()) return false;
  const bool whole = unsentWhole;
  if (!SendDrawn()) return false;
  // A whole picture (the first one, or one after the window lost what it
  // showed) holds back neither the next look nor the next present: the
  // first is the cleared screen, and what the game draws on it at start
  // is its first real picture.
  lastPresentMicros = whole ? now - presentGapMicros : now;
  if (whole) lastCheckMicros = lastPresentMicros;
  return true;
}

// In real time, as the presents are.
std::int64_t NextPresentCheckMicros() {
  return checkDeferred ? lastPresentMicros + presentGapMicros : kNoDeadline;
}

std::int64_t NextRefreshMicros() {
  return lastPresentMicros + presentGapMicros;
}

void RequestPresent() { presentNeeded = true; }

const pc::Frame& ShownPicture() { return display.Picture(); }

void ToggleFullscreen() {
  if (!window) return;
  const bool full =
      (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
      SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  presentNeeded = true;
}

present::WindowGeometry Geometry() {
  present::WindowGeometry geometry;
  geometry.aspect = aspect;
  if (!window) return geometry;
  SDL_GetWindowSize(window, &geometry.windowWidth, &geometry.windowHeight);
  SDL_GetWindowSizeInPixels(window, &geometry.drawableWidth,
                            &geometry.drawableHeight);
  return geometry;
}

void ShowDesktopPointer(bool shown) {
  if (shown == desktopPointerShown) return;
  desktopPointerShown = shown;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace host::sdl
