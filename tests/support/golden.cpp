#include "support/golden.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/machine.h"

namespace support {
namespace {

std::string GoldenPath(const std::string& name) {
  return (std::filesystem::path(MORLEX_SOURCE_DIR) / "tests" / "golden" /
          (name + ".png"))
      .string();
}

bool Updating() {
  const char* update = std::getenv("MORLEX_UPDATE_GOLDEN");
  return update && std::string_view(update) == "1";
}

pc::Frame FrameOf(const Picture& picture) {
  pc::Frame frame;
  frame.width = pc::kScreenWidth;
  frame.height = pc::kScreenHeight;
  frame.pixels.resize(picture.size());
  std::transform(picture.begin(), picture.end(), frame.pixels.begin(),
                 [](std::uint8_t c) { return pc::kPalette[c & 0x0F]; });
  return frame;
}

// Actual, golden and difference side by side, for frames of any size.
void WriteFrameComparison(const pc::Frame& actual, const pc::Frame& golden) {
  pc::Frame out;
  out.width = actual.width * 3;
  out.height = actual.height;
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height,
                    0xFF202020);
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      std::size_t i = static_cast<std::size_t>(y) * actual.width + x;
      std::uint32_t* row = &out.pixels[static_cast<std::size_t>(y) * out.width];
      row[x] = actual.pixels[i];
      row[actual.width + x] = golden.pixels[i];
      if (actual.pixels[i] != golden.pixels[i])
        row[2 * actual.width + x] = 0xFFFF00FF;
    }
  WritePng(FailurePngPath(), out);
}

}  // namespace

bool ReadPng(const std::string& path, pc::Frame& frame) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in little-endian words
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.width) *
                                    image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  frame.width = static_cast<int>(image.width);
  frame.height = static_cast<int>(image.height);
  frame.pixels = std::move(pixels);
  for (std::uint32_t& pixel : frame.pixels) pixel |= 0xFF000000;
  return true;
}

::testing::AssertionResult MatchesGolden(const pc::Frame& actual,
                                         const std::string& name) {
  std::string path = GoldenPath(name);
  if (Updating()) {
    std::filesystem::create_directories(
        std::filesystem::path(path).parent_path());
    if (!WritePng(path, actual))
      return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
  }
  pc::Frame golden;
  if (!ReadPng(path, golden))
    return ::testing::AssertionFailure()
           << "no golden picture " << path
           << " (run with MORLEX_UPDATE_GOLDEN=1 to make it)";
  if (golden.width != actual.width || golden.height != actual.height)
    return ::testing::AssertionFailure()
           << "picture is " << actual.width << " x " << actual.height
           << ", golden " << golden.width << " x " << golden.height;
  auto differ = std::mismatch(actual.pixels.begin(), actual.pixels.end(),
                              golden.pixels.begin());
  if (differ.first == actual.pixels.end()) return ::testing::AssertionSuccess();
  long count = 0;
  for (std::size_t i = 0; i < actual.pixels.size(); ++i)
    count += actual.pixels[i] != golden.pixels[i];
  auto first = differ.first - actual.pixels.begin();
  WriteFrameComparison(actual, golden);
  return ::testing::AssertionFailure()
         << count << " pixels differ from " << path << "; first at ("
         << first % actual.width << ", " << first / actual.width << "); see "
         << FailurePngPath();
}

::testing::AssertionResult MatchesGolden(const Picture& actual,
                                         const std::string& name) {
  return MatchesGolden(FrameOf(actual), name);
}

}  // namespace support
