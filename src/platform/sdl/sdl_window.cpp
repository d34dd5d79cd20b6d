// The window and the way the display reaches it: the machine's frame goes
// into a streaming texture, is scaled up by whole factors without
// filtering, and then takes one mild linear step to its shown size, in
// black bars. Presented only when the picture changed or the window needs
// it.
#include <algorithm>

#include "platform/host.h"
#include "platform/pc/devices.h"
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

pc::Frame frame;
bool frameSeen = false;  // the renderer has had the display once
SDL_Texture* frameTexture = nullptr;
int frameTextureWidth = 0, frameTextureHeight = 0;

SDL_Texture* upscaled = nullptr;
int upscaledWidth = 0, upscaledHeight = 0;
bool upscaledCurrent = false;

bool presentNeeded = true;
std::int64_t lastPresentMicros = 0;
bool checkDeferred = false;

bool desktopPointerShown = true;

void ReplaceTexture(SDL_Texture*& texture, int access, int width, int height,
                    SDL_ScaleMode scaleMode) {
  if (texture) SDL_DestroyTexture(texture);
  texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, access, width,
                              height);
  if (texture) SDL_SetTextureScaleMode(texture, scaleMode);
}

void UploadFrame() {
  if (frame.width <= 0 || frame.height <= 0) return;
  if (!frameTexture || frame.width != frameTextureWidth ||
      frame.height != frameTextureHeight) {
    ReplaceTexture(frameTexture, SDL_TEXTUREACCESS_STREAMING, frame.width,
                   frame.height, SDL_ScaleModeNearest);
    frameTextureWidth = frame.width;
    frameTextureHeight = frame.height;
  }
  if (frameTexture)
    SDL_UpdateTexture(frameTexture, nullptr, frame.pixels.data(),
                      frame.width * static_cast<int>(sizeof(std::uint32_t)));
  upscaledCurrent = false;
}

// The whole-factor enlargement of the frame, redrawn only when the frame
// or the factors change.
bool PrepareUpscaled(const pc::Rect& shown) {
  const pc::Upscale factors = pc::ChooseUpscale(
      frameTextureWidth, frameTextureHeight, shown, maxTextureSize);
  const int width = frameTextureWidth * factors.horizontal;
  const int height = frameTextureHeight * factors.vertical;
  if (!upscaled || width != upscaledWidth || height != upscaledHeight) {
    ReplaceTexture(upscaled, SDL_TEXTUREACCESS_TARGET, width, height,
                   SDL_ScaleModeLinear);
    upscaledWidth = width;
    upscaledHeight = height;
    upscaledCurrent = false;
  }
  if (!upscaled) return false;
  if (!upscaledCurrent) {
    SDL_SetRenderTarget(renderer, upscaled);
    SDL_RenderCopy(renderer, frameTexture, nullptr, nullptr);
    SDL_SetRenderTarget(renderer, nullptr);
    upscaledCurrent = true;
  }
  return true;
}

void Present() {
  int drawableWidth = 0, drawableHeight = 0;
  SDL_GetRendererOutputSize(renderer, &drawableWidth, &drawableHeight);
  const pc::Rect shown = pc::FitPicture(drawableWidth, drawableHeight, aspect);
  const bool picture =
      frameTexture && shown.width > 0 && PrepareUpscaled(shown);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  if (picture) {
    const SDL_Rect target{shown.x, shown.y, shown.width, shown.height};
    SDL_RenderCopy(renderer, upscaled, nullptr, &target);
  }
  SDL_RenderPresent(renderer);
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
  renderer = SDL_CreateRenderer(
      window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer)
    renderer = SDL_CreateRenderer(
        window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer) return false;
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) == 0 && info.max_texture_width > 0)
    maxTextureSize = std::min(info.max_texture_width, info.max_texture_height);
  return true;
}

void CloseWindow() {
  if (upscaled) SDL_DestroyTexture(upscaled);
  if (frameTexture) SDL_DestroyTexture(frameTexture);
  if (renderer) SDL_DestroyRenderer(renderer);
  if (window) SDL_DestroyWindow(window);
  upscaled = frameTexture = nullptr;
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
  if (changed) {
    frameSeen = true;
    UploadFrame();
  }
  presentNeeded = false;
  Present();
  lastPresentMicros = now;
}

// In real time, as the presents are.
std::int64_t NextPresentCheckMicros() {
  return checkDeferred ? lastPresentMicros + kPresentGapMicros : kNoDeadline;
}

void RequestPresent() { presentNeeded = true; }

void RenderTargetsLost() {
  // The textures' contents may be gone: take the whole display again.
  frameSeen = false;
  upscaledCurrent = false;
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
