// Draws the application icon with the game's own drawing operations (a
// covered cell with its flag, on the machine's page) and writes it as PNGs
// of every hicolor size and the web app manifest's, scaled up without
// smoothing, and as one Windows icon file of those up to 256 pixels.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/globals.h"
#include "gfx/draw.h"
#include "platform/boot.h"
#include "platform/devices/devices.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"

namespace {

constexpr int kArtSize = 16;

// The icon at `size` pixels as PNG bytes; empty when libpng refused.
std::vector<std::uint8_t> IconPng(const std::uint8_t* page, int size) {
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
  png_alloc_size_t bytes = 0;
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rgba.data(), 0,
                                 nullptr))
    return {};
  std::vector<std::uint8_t> png(bytes);
  if (!png_image_write_to_memory(&image, png.data(), &bytes, 0, rgba.data(), 0,
                                 nullptr))
    return {};
  png.resize(bytes);
  return png;
}

void PutLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value,
                     int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back((value >> (8 * i)) & 0xFF);
}

// A Windows icon file that holds the PNGs as they are, which Windows reads
// since Vista; a width or height of 256 is written as 0.
std::vector<std::uint8_t> IconFile(
    const std::vector<std::pair<int, std::vector<std::uint8_t>>>& pngs) {
  std::vector<std::uint8_t> out;
  PutLittleEndian(out, 0, 2);
  PutLittleEndian(out, 1, 2);  // an icon, not a cursor
  PutLittleEndian(out, static_cast<std::uint32_t>(pngs.size()), 2);
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pngs.size());
  for (const auto& [size, png] : pngs) {
    out.push_back(static_cast<std::uint8_t>(size & 0xFF));
    out.push_back(static_cast<std::uint8_t>(size & 0xFF));
    PutLittleEndian(out, 0, 2);   // no palette, reserved
    PutLittleEndian(out, 1, 2);   // planes
    PutLittleEndian(out, 32, 2);  // bits a pixel
    PutLittleEndian(out, static_cast<std::uint32_t>(png.size()), 4);
    PutLittleEndian(out, offset, 4);
    offset += static_cast<std::uint32_t>(png.size());
  }
  for (const auto& entry : pngs)
    out.insert(out.end(), entry.second.begin(), entry.second.end());
  return out;
}

bool WriteFile(const std::string& path,
               const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written =
      std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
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
  std::vector<std::pair<int, std::vector<std::uint8_t>>> pngs;
  for (int size : {16, 32, 48, 64, 128, 192, 256, 512}) {
    pngs.emplace_back(size, IconPng(pc::PagePixels(0), size));
    const std::string path =
        std::string(argv[1]) + "/" + std::to_string(size) + ".png";
    if (pngs.back().second.empty() || !WriteFile(path, pngs.back().second)) {
      std::fprintf(stderr, "make_icons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  const std::string icon = std::string(argv[1]) + "/morlex.ico";
  // An icon file's entries are 256 pixels at most.
  std::erase_if(pngs, [](const auto& png) { return png.first > 256; });
  if (!WriteFile(icon, IconFile(pngs))) {
    std::fprintf(stderr, "make_icons: cannot write %s\n", icon.c_str());
    return 1;
  }
  return 0;
}
