// The window and the way the display reaches it: the machine's frame is
// scaled here to its shown size (whole factors, then one mild linear step;
// see PictureScaler), only the rows that changed, into a texture that the
// renderer copies into the black letterbox as it stands. Presented only
// when the picture changed or the window needs it.
#include <algorithm>

#include "platform/host.h"
#include "platform/pc/devices.h"
#include "platform/pc/picture_scaler.h"
#include "platform/sdl/sdl_host.h"

namespace host::sdl {
namespace {

// Presents closer together than this are not worth a display refresh; a
// fast mouse would otherwise present on every one of its reports.
constexpr std::int64_t kPresentGapMicros = 6000;

SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
int maxTextureSize = 4096;
pc::PixelAspect aspect = pc::PixelAspect::Classic;

pc::Frame frame;         // where the display renders a new picture
pc::Frame showing;       // the picture that the texture shows
bool frameSeen = false;  // the renderer has had the display once
bool textureLost = false;

pc::PictureScaler scaler;
std::vector<std::uint32_t> scaled;
SDL_Texture* texture = nullptr;
int textureWidth = 0, textureHeight = 0;

bool presentNeeded = true;
std::int64_t lastPresentMicros = 0;
bool checkDeferred = false;

bool desktopPointerShown = true;
bool keepsDrawing = false;  // the renderer keeps its last drawing

bool PrepareTexture(int width, int height) {
  if (texture && width == textureWidth && height == textureHeight) return true;
  if (texture) SDL_DestroyTexture(texture);
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                              SDL_TEXTUREACCESS_STREAMING, width, height);
  textureWidth = texture ? width : 0;
  textureHeight = texture ? height : 0;
  if (!texture) return false;
  // Only a texture held below its shown size (the renderer's limit) is
  // stretched, and then mildly.
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  return true;
}

// What an update redid of the texture.
struct Redone {
  bool picture = false;  // the texture holds a picture
  bool all = false;
  std::vector<pc::PictureScaler::Area> areas;
};

// Brings the texture up to the picture, `fresh` when the display just
// rendered a new one into `frame`: everything after a change of size,
// otherwise the areas that the picture's changes reach.
Redone UpdateTexture(const pc::Rect& shown, bool fresh) {
  Redone redone;
  const pc::Frame& source = fresh ? frame : showing;
  if (source.width <= 0 || source.height <= 0 || shown.width <= 0)
    return redone;
  const int width = std::min(shown.width, maxTextureSize);
  const int height = std::min(shown.height, maxTextureSize);
  redone.all = !texture || width != textureWidth || height != textureHeight;
  if (!PrepareTexture(width, height)) return redone;
  redone.picture = true;
  redone.all = scaler.Configure(source.width, source.height, width, height) ||
               redone.all || textureLost || source.width != showing.width ||
               source.height != showing.height;
  textureLost = false;
  if (redone.all)
    redone.areas = {scaler.WholeArea()};
  else if (fresh)
    redone.areas =
        scaler.AreasToRedo(showing.pixels.data(), frame.pixels.data());
  scaled.resize(static_cast<std::size_t>(width) * height);
  const int pitch = width * static_cast<int>(sizeof(std::uint32_t));
  for (const auto& area : redone.areas) {
    scaler.Scale(source.pixels.data(), scaled.data(), area);
    const SDL_Rect rect{area.left, area.top, area.right - area.left,
                        area.bottom - area.top};
    SDL_UpdateTexture(
        texture, &rect,
        scaled.data() + static_cast<std::size_t>(area.top) * width + area.left,
        pitch);
  }
  // The display renders every pixel of its next picture anew, so the old
  // one's buffer serves for it.
  if (fresh) std::swap(frame, showing);
  return redone;
}

// `fresh`: the display rendered a new picture into `frame`. `whole`: the
// window lost what it showed (exposed, resized).
void Present(bool fresh, bool whole) {
  int drawableWidth = 0, drawableHeight = 0;
  SDL_GetRendererOutputSize(renderer, &drawableWidth, &drawableHeight);
  const pc::Rect shown = pc::FitPicture(drawableWidth, drawableHeight, aspect);
  const Redone redone = UpdateTexture(shown, fresh);
  // The software renderer draws straight into the window's memory, which
  // keeps what it drew last: the redone areas are enough there.
  const bool areasOnly = keepsDrawing && !whole && redone.picture &&
                         !redone.all && textureWidth == shown.width &&
                         textureHeight == shown.height;
  if (areasOnly) {
    if (redone.areas.empty()) return;
    for (const auto& area : redone.areas) {
      const SDL_Rect from{area.left, area.top, area.right - area.left,
                          area.bottom - area.top};
      const SDL_Rect to{shown.x + from.x, shown.y + from.y, from.w, from.h};
      SDL_RenderCopy(renderer, texture, &from, &to);
    }
  } else {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (redone.picture) {
      const SDL_Rect to{shown.x, shown.y, shown.width, shown.height};
      SDL_RenderCopy(renderer, texture, nullptr, &to);
    }
  }
  SDL_RenderPresent(renderer);
}

// The picture is scaled by our own code, so the renderer only copies it to
// the window. The window system's own framebuffer does that without
// loading an OpenGL driver, which would cost tens of MiB and a tenth of a
// second at start; a renderer of the player's choice (SDL_RENDER_DRIVER), or
// a window system without such a framebuffer, gets SDL's usual one.
void CreateRenderer() {
  if (SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
}

}  // namespace

bool OpenWindow(const WindowSettings& settings) {
  aspect = settings.aspect;
  SDL_Rect usable{0, 0, 1280, 960};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
    SDL_GetDisplayBounds(0, &usable);
  const int scale = settings.scale > 0
                        ? settings.scale
                        : pc::LargestWholeScale(usable.w, usable.h, aspect);
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window =
      SDL_CreateWindow("MORLEX", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       pc::PictureUnitWidth(aspect) * scale,
                       pc::PictureUnitHeight(aspect) * scale, flags);
  if (!window) return false;
  SDL_SetWindowMinimumSize(window, pc::PictureUnitWidth(aspect),
                           pc::PictureUnitHeight(aspect));
  CreateRenderer();
  if (!renderer) return false;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    keepsDrawing = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (info.max_texture_width > 0)
      maxTextureSize =
          std::min(info.max_texture_width, info.max_texture_height);
  }
  return true;
}

void CloseWindow() {
  if (texture) SDL_DestroyTexture(texture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  texture = nullptr;
  renderer = nullptr;
  window = nullptr;
}

void PresentIfNeeded() {
  if (!renderer) return;
  const std::int64_t now = RealMicros();
  if (!presentNeeded && now - lastPresentMicros < kPresentGapMicros) {
    checkDeferred = true;
    return;
  }
  checkDeferred = false;
  const bool changed = pc::RenderDisplay(frame, !frameSeen);
  if (!changed && !presentNeeded) return;
  if (changed) frameSeen = true;
  Present(changed, presentNeeded);
  presentNeeded = false;
  lastPresentMicros = now;
}

// In real time, as the presents are.
std::int64_t NextPresentCheckMicros() {
  return checkDeferred ? lastPresentMicros + kPresentGapMicros : kNoDeadline;
}

void RequestPresent() { presentNeeded = true; }

const pc::Frame& ShownPicture() { return showing; }

void RenderTargetsLost() {
  // The texture's contents may be gone: scale the whole picture again.
  textureLost = true;
  presentNeeded = true;
}

void ToggleFullscreen() {
  if (!window) return;
  const bool full =
      (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
      SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  presentNeeded = true;
}

pc::WindowGeometry Geometry() {
  pc::WindowGeometry geometry;
  geometry.aspect = aspect;
  if (window)
    SDL_GetWindowSize(window, &geometry.windowWidth, &geometry.windowHeight);
  if (renderer)
    SDL_GetRendererOutputSize(renderer, &geometry.drawableWidth,
                              &geometry.drawableHeight);
  return geometry;
}

void ShowDesktopPointer(bool shown) {
  if (shown == desktopPointerShown) return;
  desktopPointerShown = shown;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace host::sdl
