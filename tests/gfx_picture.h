// Pictures of one display page for the drawing tests: expected pictures
// built from rectangles and pixel art, compared whole, with the actual and
// expected picture written as PNG files when they differ.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/pc/devices.h"

namespace gfxtest {

constexpr int kWidth = pc::kScreenWidth;
constexpr int kHeight = pc::kScreenHeight;

// One colour number per byte, row by row from the top left; a new picture is all colour 0. at()
// checks no bounds, so callers must clip first.
struct Picture {
  std::vector<std::uint8_t> pixels =
      std::vector<std::uint8_t>(kWidth * kHeight, 0);
  std::uint8_t& at(int x, int y) { return pixels[y * kWidth + x]; }
  std::uint8_t at(int x, int y) const { return pixels[y * kWidth + x]; }
};

// The pixels are copied, so later drawing on the page leaves the picture as it was.
inline Picture PageCopy(int page) {
  Picture picture;
  const std::uint8_t* source = pc::PagePixels(page);
  picture.pixels.assign(source, source + kWidth * kHeight);
  return picture;
}

inline Picture Filled(int colour) {
  Picture picture;
  picture.pixels.assign(kWidth * kHeight, static_cast<std::uint8_t>(colour));
  return picture;
}

// Inclusive rectangle, clipped to the picture.
inline void Paint(Picture& picture, int x1, int y1, int x2, int y2,
                  int colour) {
  // Without the clipping, an x beyond the right edge would land in the next row. A rectangle
  // wholly outside paints nothing.
  for (int y = std::max(y1, 0); y <= std::min(y2, kHeight - 1); ++y)
    for (int x = std::max(x1, 0); x <= std::min(x2, kWidth - 1); ++x)
      picture.at(x, y) = static_cast<std::uint8_t>(colour);
}

// Rows of hex colour digits with their top-left pixel at (x, y); '.' keeps
// the pixel underneath.
inline void PaintArt(Picture& picture, int x, int y,
                     std::initializer_list<const char*> rows) {
  int row = 0;
  for (const char* line : rows) {
    for (int col = 0; line[col] != '\0'; ++col) {
      const char c = line[col];
      if (c == '.') continue;
      // Letters must be lower case: 'c' gives 99 - 97 + 10 = 12.
      const int colour = c <= '9' ? c - '0' : c - 'a' + 10;
      const int px = x + col;
      const int py = y + row;
      // Art may hang over an edge; the part outside is dropped.
      if (px >= 0 && px < kWidth && py >= 0 && py < kHeight)
        picture.at(px, py) = static_cast<std::uint8_t>(colour);
    }
    ++row;
  }
}

inline void WritePng(const Picture& picture, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // A file that cannot be opened is skipped silently; the comparison still reports its failure.
  if (file == nullptr) return;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error in a later call by jumping back here with a nonzero value, so this
  // path does its own cleanup.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Three bytes a pixel, to match the 8-bit RGB header above.
  std::vector<png_byte> row(kWidth * 3);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The mask keeps the index within 0 to 15, so colour 17 looks like colour 1 in the PNG
      // although SamePicture tells them apart.
      const std::uint32_t argb = pc::kPalette[picture.at(x, y) & 15];
      // The casts keep the low byte: 0xFF5500AA gives 0x55, 0x00 and 0xAA, and the top byte is
      // dropped.
      row[x * 3 + 0] = static_cast<png_byte>(argb >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(argb >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(argb);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(file);
}

// Counts all differing pixels but describes only the first eight, as differing++ runs just for
// unequal ones. The PNG files are written only on failure; name is part of their file names, so a
// repeated name overwrites the earlier pictures.
inline ::testing::AssertionResult SamePicture(const Picture& actual,
                                              const Picture& expected,
                                              const std::string& name) {
  int differing = 0;
  std::ostringstream first;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (actual.at(x, y) != expected.at(x, y) && differing++ < 8)
        first << " (" << x << "," << y << ") is " << int{actual.at(x, y)}
              << " not " << int{expected.at(x, y)} << ";";
  if (differing == 0) return ::testing::AssertionSuccess();
  const std::filesystem::path dir =
      std::filesystem::path(MORLEX_BINARY_DIR) / "test-output";
  std::filesystem::create_directories(dir);
  WritePng(actual, (dir / (name + ".actual.png")).string());
  WritePng(expected, (dir / (name + ".expected.png")).string());
  return ::testing::AssertionFailure()
         << name << ": " << differing << " pixels differ:" << first.str()
         << " pictures in " << dir.string();
}

}  // namespace gfxtest
