// Draws the application icon with the game's own drawing operations (a
// covered cell with its flag, on the machine's page) and writes it as PNGs
// of every hicolor size and the web app manifest's, scaled up without
// smoothing.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/globals.h"
#include "gfx/draw.h"
#include "platform/boot.h"
#include "platform/devices/devices.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"

namespace {

constexpr int kArtSize = 16;

bool WriteIcon(const std::string& path, const std::uint8_t* page, int size) {
  const int scale = size / kArtSize;
  std::vector<std::uint32_t> rgba(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const std::uint32_t argb =
          pc::kPalette[page[(y / scale) * pc::kScreenWidth + x / scale]];
      // libpng's RGBA byte order from the palette's 0xAARRGGBB.
      const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(argb >> 16),
                                     static_cast<std::uint8_t>(argb >> 8),
                                     static_cast<std::uint8_t>(argb), 0xFF};
      std::memcpy(&rgba[static_cast<std::size_t>(y) * size + x], bytes, 4);
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = size;
  image.height = size;
  image.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0,
                                 nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icons OUTPUT_DIR\n");
    return 2;
  }
  host::headless::Reset();
  pc::ResetMachine();
  ResetGlobals();
  SetPages(0, 0);
  DrawRaisedBox(0, 0, kArtSize - 1, kArtSize - 1, 7);
  // The flag glyph as the board draws it, centred in the larger cell.
  const float x = 3, y = 3;
  SetPixel(x + 5, y + 7, 0);
  DrawPath(x + 5, y + 7, "c0rllru4c4ulldr");
  for (int size : {16, 32, 48, 64, 128, 192, 256, 512}) {
    const std::string path =
        std::string(argv[1]) + "/" + std::to_string(size) + ".png";
    if (!WriteIcon(path, pc::PagePixels(0), size)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
