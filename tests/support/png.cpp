/*
 * Moves pictures between memory and PNG files through libpng. Both writers share WriteRows, which
 * asks a callback for one row at a time: three bytes per pixel for frames, one palette index for
 * screen pictures. ReadPng lets libpng convert to a fixed pixel format, while ReadIndexedPng uses
 * the lower-level interface because it needs the raw indices and the palette. Failures come back
 * as false, and ReadIndexedPng adds a phrase that its callers put after the path.
 */
#include "support/png.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/machine.h"

namespace support {
namespace {

// unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Writes `height` rows of `rowBytes` bytes each, made by `fillRow`.
template <typename FillRow>
bool WriteRows(const std::string& path, int width, int height, int colourType,
               const png_color* palette, int paletteSize, std::size_t rowBytes,
               FillRow fillRow) {
  File file(std::fopen(path.c_str(), "wb"));
  if (!file) return false;
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // The buffer is built before setjmp, so an error that jumps back there does not skip its
  // construction or destruction.
  std::vector<png_byte> row(rowBytes);
  // libpng reports errors by jumping back to this setjmp, so a failure in a later png call ends in
  // this branch too. The null checks come first because png_jmpbuf needs a valid `png`.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_compression_level(png, 9);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width),
               static_cast<png_uint_32>(height), 8, colourType,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  // The palette has to be set before png_write_info, which writes it out ahead of the image data.
  if (palette) png_set_PLTE(png, info, palette, paletteSize);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    fillRow(y, row.data());
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // release() gives up ownership so the file is closed just once, and the result of fclose reveals
  // buffered data that could not be written.
  return std::fclose(file.release()) == 0;
}

}  // namespace

bool WritePng(const std::string& path, const pc::Frame& frame) {
  return WriteRows(
      path, frame.width, frame.height, PNG_COLOR_TYPE_RGB, nullptr, 0,
      static_cast<std::size_t>(frame.width) * 3, [&](int y, png_byte* row) {
        for (int x = 0; x < frame.width; ++x) {
          const std::uint32_t argb =
              frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
          // The casts keep the lowest byte: 0xFF123456 gives 0x12, 0x34 and 0x56, and the alpha is
          // dropped.
          row[x * 3] = static_cast<png_byte>(argb >> 16);
          row[x * 3 + 1] = static_cast<png_byte>(argb >> 8);
          row[x * 3 + 2] = static_cast<png_byte>(argb);
        }
      });
}

bool ReadPng(const std::string& path, pc::Frame& frame) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in little-endian words
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) *
                                    image.height);
  // A row stride of 0 means tightly packed rows, which matches the size of `pixels`.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  // The frame is changed only after a complete read; a failed one leaves it as it was.
  frame.width = static_cast<int>(image.width);
  frame.height = static_cast<int>(image.height);
  frame.pixels = std::move(pixels);
  // Alpha is forced to opaque, so frames read here have one alpha value whatever the file holds.
  std::transform(frame.pixels.begin(), frame.pixels.end(), frame.pixels.begin(),
                 [](std::uint32_t pixel) { return pixel | 0xFF000000; });
  return true;
}

bool WriteIndexedPng(const std::string& path, const Picture& picture) {
  png_color palette[16];
  for (int i = 0; i < 16; ++i)
    palette[i] = {static_cast<png_byte>(pc::kPalette[i] >> 16),
                  static_cast<png_byte>(pc::kPalette[i] >> 8),
                  static_cast<png_byte>(pc::kPalette[i])};
  return WriteRows(path, pc::kScreenWidth, pc::kScreenHeight,
                   PNG_COLOR_TYPE_PALETTE, palette, 16, pc::kScreenWidth,
                   [&](int y, png_byte* row) {
                     // Masking keeps each index within the 16 palette entries written above: 0x1A
                     // is stored as 0x0A.
                     for (int x = 0; x < pc::kScreenWidth; ++x)
                       row[x] = picture[y * pc::kScreenWidth + x] & 0x0F;
                   });
}

// `problem` must be empty on entry: its being empty lets the checks go on and is also the success
// result.
bool ReadIndexedPng(const std::string& path, Picture& picture,
                    std::string& problem) {
  File file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    problem = "cannot be opened";
    return false;
  }
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // An error inside png_read_png returns here; the structures are freed, and the file closes when
  // `file` goes out of scope.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    problem = "is not a readable PNG";
    return false;
  }
  png_init_io(png, file.get());
  // Fewer bits per index come out as one byte each.
  png_read_png(png, info, PNG_TRANSFORM_PACKING, nullptr);
  const auto width = png_get_image_width(png, info);
  const auto height = png_get_image_height(png, info);
  png_colorp palette = nullptr;
  int paletteSize = 0;
  // The checks form a chain, so the first problem found is the one reported.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      !png_get_PLTE(png, info, &palette, &paletteSize))
    problem = "holds no palette";
  else if (width != pc::kScreenWidth || height != pc::kScreenHeight)
    problem = "is " + std::to_string(width) + " x " + std::to_string(height);
  for (int i = 0; problem.empty() && i < paletteSize; ++i) {
    const std::uint32_t rgb = (std::uint32_t{palette[i].red} << 16) |
                              (std::uint32_t{palette[i].green} << 8) |
                              palette[i].blue;
    // A palette shorter than 16 entries passes if its colours agree. Testing i >= 16 first keeps
    // kPalette from being indexed beyond the entries used here.
    if (i >= 16 || rgb != (pc::kPalette[i] & 0xFFFFFF))
      problem = "has colour " + std::to_string(i) + " unlike the display's";
  }
  if (problem.empty()) {
    // The rows belong to `info`, so they are copied out before the structures are destroyed below.
    png_bytepp rows = png_get_rows(png, info);
    picture.assign(static_cast<std::size_t>(width) * height, 0);
    for (png_uint_32 y = 0; y < height && problem.empty(); ++y)
      for (png_uint_32 x = 0; x < width; ++x) {
        const png_byte index = rows[y][x];
        // The palette may be short: index 12 in a file with 8 entries is rejected although the
        // display has such a colour.
        if (index >= paletteSize) {
          problem = "has an index beyond its palette";
          // This leaves only the inner loop; the outer one stops because `problem` is no longer
          // empty.
          break;
        }
        picture[y * width + x] = index;
      }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  // After an index error `picture` is already partly filled, so callers must use it only when the
  // result is true.
  return problem.empty();
}

}  // namespace support
