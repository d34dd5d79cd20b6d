// The window and the way the display reaches it: the display's picture is
// scaled here to its shown size (whole factors, then one mild linear step;
// see PictureScaler) straight into the window's framebuffer, and only the
// shown pixels that its changes reach are redone and sent to the window
// system. Nothing is sent while the picture stays the same.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/devices/devices.h"
#include "platform/host.h"
#include "platform/present/area_memory.h"
#include "platform/present/picture_scaler.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/wayland_presenter.h"

namespace host::sdl {
namespace {

// Presents come at most once a display refresh: more would never be seen,
// and a fast mouse would otherwise present on every one of its reports.
// A display that does not say its rate is taken to refresh at 60 Hz.
constexpr int kUsualRefreshHz = 60;
std::int64_t presentGapMicros = 1000000 / kUsualRefreshHz;

SDL_Window* window = nullptr;
// The window's framebuffer is our own (on a Wayland compositor), not SDL's.
bool ownFramebuffer = false;
present::PixelAspect aspect = present::PixelAspect::Classic;

pc::DisplayOutput display;
present::PictureScaler scaler;
present::AreaMemory memory;
std::vector<std::uint32_t> scaled;  // for a window of another pixel format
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

SDL_Surface* Framebuffer() {
  return ownFramebuffer ? WaylandFramebuffer() : SDL_GetWindowSurface(window);
}

// Draws the display's changes into the window's framebuffer: the black
// letterbox and the whole picture when the window lost what it showed,
// otherwise only the shown pixels that the changes reach. What is drawn
// waits in `unsent` for the window system.
void DrawChanges(bool whole) {
  SDL_Surface* surface = Framebuffer();
  if (!surface) return;
  whole = whole || surface != drawnSurface || surface->w != drawnWidth ||
          surface->h != drawnHeight;
  const pc::Rect shown = present::FitPicture(surface->w, surface->h, aspect);
  const std::vector<pc::Rect>& changed = display.Update(whole);
  const pc::Frame& frame = display.Picture();
  whole =
      scaler.Configure(frame.width, frame.height, shown.width, shown.height) ||
      whole;
  if (!whole && changed.empty()) return;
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
  if (ownFramebuffer) {
    if (!SendWaylandFramebuffer(unsent, unsentWhole)) return false;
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

// The picture is scaled by our own code, so the window only needs a
// framebuffer. The X window system's own does that without an OpenGL
// renderer, which would cost tens of MiB and a tenth of a second at start
// and upload and draw the whole picture at every present; on a Wayland
// compositor, where SDL has no framebuffer but a renderer's, ours does. A
// renderer of the player's choice (SDL_RENDER_DRIVER,
// SDL_FRAMEBUFFER_ACCELERATION), or another window system, gets SDL's
// usual framebuffer.
void FindRefreshRate() {
  SDL_DisplayMode mode{};
  const int index = SDL_GetWindowDisplayIndex(window);
  const int hz = index >= 0 && SDL_GetCurrentDisplayMode(index, &mode) == 0 &&
                         mode.refresh_rate > 0
                     ? mode.refresh_rate
                     : kUsualRefreshHz;
  presentGapMicros = 1000000 / hz;
}

void ChooseFramebuffer() {
  ownFramebuffer = false;
  if (RendererChosen()) return;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::strcmp(driver, "x11") == 0)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  else
    ownFramebuffer = OpenWaylandFramebuffer();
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
  if (standIn && (!window || !ownFramebuffer)) {
    if (window) SDL_DestroyWindow(window);
    DropEglStandIn();
    window = MakeWindow(width, height, flags);
    if (window) ChooseFramebuffer();
  }
  if (!window) return false;
  FindRefreshRate();
  return Framebuffer() != nullptr;
}

// The smallest size is only a hint to the window manager, for the player's
// resizing, and SDL asks the X server for the window's hints first: a
// round trip that the first picture need not wait for.
void FinishWindowSetUp() {
  if (minimumSizeSet || !window) return;
  minimumSizeSet = true;
  SDL_SetWindowMinimumSize(window, present::PictureUnitWidth(aspect),
                           present::PictureUnitHeight(aspect));
}

void CloseWindow() {
  if (ownFramebuffer) CloseWaylandFramebuffer();
  ownFramebuffer = false;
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
  DrawChanges(presentNeeded);
  presentNeeded = false;
  checkDeferred = false;
  if (!unsentWhole && unsent.empty()) return false;
  if (!unsentWhole && now - lastPresentMicros < presentGapMicros) {
    checkDeferred = true;
    return false;
  }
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
