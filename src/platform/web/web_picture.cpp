// The display onto the page's canvas: the canvas holds the picture at its
// own size and the page scales it, sharply, into the rectangle that the
// desktop's window would give it; only the rectangles that changed are
// drawn again, and nothing while the picture stays the same.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/devices/devices.h"
#include "platform/host.h"
#include "platform/web/web_host.h"

namespace host::web {
namespace {

// Draws closer together than this are not worth a display refresh.
constexpr std::int64_t kPresentGapMicros = 8000;

pc::DisplayOutput display;
std::vector<std::uint8_t> rgba;  // the picture in the canvas's byte order
bool whole = true;
std::int64_t lastPresentMicros = -kPresentGapMicros;

// clang-format off
EM_JS(void, page_size, (int* out), { Module.page.sizeInto(out); });
EM_JS(void, page_place_canvas, (double x, double y, double w, double h), {
  Module.page.placeCanvas(x, y, w, h);
});
EM_JS(void, page_draw, (const std::uint8_t* pixels, int width, int height,
                        int x, int y, int w, int h), {
  Module.page.draw(pixels, width, height, x, y, w, h);
});
// clang-format on

void Convert(const pc::Frame& frame, const pc::Rect& rect) {
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * frame.width;
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      const std::uint32_t argb = frame.pixels[row + x];
      std::uint8_t* out = &rgba[(row + x) * 4];
      out[0] = static_cast<std::uint8_t>(argb >> 16);
      out[1] = static_cast<std::uint8_t>(argb >> 8);
      out[2] = static_cast<std::uint8_t>(argb);
      out[3] = 0xFF;
    }
  }
}

}  // namespace

present::WindowGeometry Geometry() {
  int size[4] = {};
  page_size(size);
  present::WindowGeometry geometry;
  geometry.windowWidth = size[0];
  geometry.windowHeight = size[1];
  geometry.drawableWidth = size[2];
  geometry.drawableHeight = size[3];
  geometry.aspect = present::PixelAspect::Classic;
  return geometry;
}

void PlaceCanvas() {
  const present::WindowGeometry geometry = Geometry();
  const pc::Rect shown = present::FitPicture(
      geometry.drawableWidth, geometry.drawableHeight, geometry.aspect);
  const double pointsPerPixel =
      geometry.drawableWidth > 0
          ? static_cast<double>(geometry.windowWidth) / geometry.drawableWidth
          : 1.0;
  page_place_canvas(shown.x * pointsPerPixel, shown.y * pointsPerPixel,
                    shown.width * pointsPerPixel,
                    shown.height * pointsPerPixel);
}

void PresentIfNeeded(bool busy) {
  const std::int64_t now = RealMicros();
  if (busy && !whole && now - lastPresentMicros < kPresentGapMicros) return;
  const std::vector<pc::Rect>& changed = display.Update(whole);
  whole = false;
  if (changed.empty()) return;
  lastPresentMicros = now;
  const pc::Frame& frame = display.Picture();
  rgba.resize(static_cast<std::size_t>(frame.width) * frame.height * 4);
  for (const pc::Rect& rect : changed) {
    Convert(frame, rect);
    page_draw(rgba.data(), frame.width, frame.height, rect.x, rect.y,
              rect.width, rect.height);
  }
}

}  // namespace host::web
