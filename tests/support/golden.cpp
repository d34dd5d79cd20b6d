/*
 * Compares a test's picture with its stored PNG and ends in success, a rewritten file or a failure
 * with diagnostic pictures. Both MatchesGolden overloads go the same way: read the stored file,
 * compare, return if equal, and only then ask Updating(), so a matching file is never rewritten.
 * Palette pictures are compared index by index, frames by their red, green and blue bytes. Failure
 * pictures take their path from FailurePngPath(), extended by the golden picture's name so that
 * several comparisons in one test stay apart.
 */
#include "support/golden.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "platform/machine.h"
#include "support/png.h"

namespace support {
namespace {

// Frame pixels are 0xAARRGGBB, so this is opaque magenta, and the next constant an opaque dark
// grey.
constexpr std::uint32_t kMismatch = 0xFFFF00FF;
constexpr std::uint32_t kAgreed = 0xFF202020;

// The path leads into the source tree, so an update changes the source file itself and not a copy
// in the build directory.
std::string GoldenPath(const std::string& name) {
  return (std::filesystem::path(MORLEX_SOURCE_DIR) / "tests" / "golden" /
          (name + ".png"))
      .string();
}

// Only the exact value "1" switches updating on; an unset variable or a value such as "true"
// leaves it off.
bool Updating() {
  const char* update = std::getenv("MORLEX_UPDATE_GOLDEN");
  return update && std::string_view(update) == "1";
}

// <build>/tests/failures/<suite>.<test>.<name><suffix>.png
std::string FailurePath(const std::string& name, const char* suffix) {
  // For the test S.T, the name "menu" and the suffix ".difference", "S.T.png" loses its last four
  // characters and becomes "S.T.menu.difference.png".
  std::string stem = FailurePngPath();
  stem.resize(stem.size() - 4);  // ".png"
  return stem + "." + name + suffix + ".png";
}

// Actual, golden and the pixels where they differ, side by side.
pc::Frame Difference(const pc::Frame& actual, const pc::Frame& golden) {
  // Both frames must have the same size, because the index computed from `actual` is also used for
  // `golden`.
  pc::Frame out;
  out.width = actual.width * 3;
  out.height = actual.height;
  // The third panel starts out as all agreeing, so the loop paints only the differing pixels
  // there.
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, kAgreed);
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * actual.width + x;
      // Each output row is three input rows wide: with a width of 320, x = 10 fills the columns
      // 10, 330 and, on a mismatch, 650.
      std::uint32_t* row = &out.pixels[static_cast<std::size_t>(y) * out.width];
      row[x] = actual.pixels[i];
      row[actual.width + x] = golden.pixels[i];
      // The mask drops the alpha byte, as the comparison in MatchesGolden does, so both agree on
      // what a difference is.
      if ((actual.pixels[i] ^ golden.pixels[i]) & 0xFFFFFF)
        row[2 * actual.width + x] = kMismatch;
    }
  return out;
}

pc::Frame FrameOf(const Picture& picture) {
  pc::Frame frame{pc::kScreenWidth, pc::kScreenHeight, {}};
  frame.pixels.resize(picture.size());
  std::transform(picture.begin(), picture.end(), frame.pixels.begin(),
                 [](std::uint8_t c) { return pc::kPalette[c & 0x0F]; });
  return frame;
}

// Test programs that share a golden picture may write it at the same time:
// each writes a file of its own and renames it into place.
template <typename Image>
::testing::AssertionResult Written(const std::string& path, const Image& image,
                                   bool (*write)(const std::string&,
                                                 const Image&)) {
  // The process id keeps the temporary names of concurrent programs apart. The file lies beside
  // its target, so the rename stays within one directory and readers never meet a half-written
  // picture.
  const std::string temporary = path + "." + std::to_string(getpid());
  std::error_code error;
  const bool written = write(temporary, image);
  if (written) std::filesystem::rename(temporary, path, error);
  if (!written || error) {
    // Removes whatever a failed write or rename left behind. The outcome is already decided, so
    // `error` can be reused.
    std::filesystem::remove(temporary, error);
    return ::testing::AssertionFailure() << "cannot write " << path;
  }
  std::printf("wrote %s: look at it before it is committed\n", path.c_str());
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult MatchesGolden(const Picture& actual,
                                         const std::string& name) {
  const std::string path = GoldenPath(name);
  Picture golden;
  std::string problem;
  const bool read = ReadIndexedPng(path, golden, problem);
  if (read && golden == actual) return ::testing::AssertionSuccess();
  // Reached when the file is missing, unreadable or different, so an update also creates new
  // golden pictures.
  if (Updating()) return Written(path, actual, WriteIndexedPng);
  if (!read)
    return ::testing::AssertionFailure()
           << path << " " << problem << " (make golden writes it)";
  long count = 0;
  // A successful read yields a picture of screen size, and the two are known to differ, so for an
  // actual picture of that size the loop always finds a first pixel.
  std::size_t first = actual.size();
  for (std::size_t i = 0; i < actual.size(); ++i)
    if (actual[i] != golden[i]) {
      if (count++ == 0) first = i;
    }
  const std::string actualPath = FailurePath(name, "");
  const std::string differencePath = FailurePath(name, ".difference");
  WriteIndexedPng(actualPath, actual);
  WritePng(differencePath, Difference(FrameOf(actual), FrameOf(golden)));
  return ::testing::AssertionFailure()
         << count << " pixels differ from " << path << ", the first at ("
         << first % pc::kScreenWidth << ", " << first / pc::kScreenWidth
         << "): colour " << int{actual[first]} << " instead of "
         << int{golden[first]} << "; the actual picture is " << actualPath
         << ", the difference " << differencePath;
}

::testing::AssertionResult MatchesGolden(const pc::Frame& actual,
                                         const std::string& name) {
  const std::string path = GoldenPath(name);
  pc::Frame golden;
  const bool read = ReadPng(path, golden);
  // Guards the loop below, which indexes both frames alike. With unequal sizes it does not run and
  // `count` stays 0, which is why success requires both conditions.
  const bool sameSize =
      read && golden.width == actual.width && golden.height == actual.height;
  long count = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; sameSize && i < actual.pixels.size(); ++i)
    if ((actual.pixels[i] ^ golden.pixels[i]) & 0xFFFFFF) {
      if (count++ == 0) first = i;
    }
  if (sameSize && count == 0) return ::testing::AssertionSuccess();
  if (Updating()) return Written(path, actual, WritePng);
  // A failed read also leaves sameSize false, so it has to be reported before the size message.
  if (!read)
    return ::testing::AssertionFailure()
           << "no golden picture " << path << " (make golden writes it)";
  if (!sameSize)
    return ::testing::AssertionFailure()
           << "the picture is " << actual.width << " x " << actual.height
           << ", " << path << " " << golden.width << " x " << golden.height;
  const std::string actualPath = FailurePath(name, "");
  const std::string differencePath = FailurePath(name, ".difference");
  WritePng(actualPath, actual);
  WritePng(differencePath, Difference(actual, golden));
  // Pixels are stored row by row: with a width of 640, index 1283 is reported as (3, 2).
  return ::testing::AssertionFailure()
         << count << " pixels differ from " << path << ", the first at ("
         << first % actual.width << ", " << first / actual.width
         << "); the actual picture is " << actualPath << ", the difference "
         << differencePath;
}

Picture GoldenPicture(const std::string& name) {
  Picture golden;
  std::string problem;
  if (!ReadIndexedPng(GoldenPath(name), golden, problem)) {
    // The failure is recorded without ending the test, so the caller gets a full-sized picture
    // whose pixels it can still index.
    ADD_FAILURE() << GoldenPath(name) << " " << problem;
    return FilledPicture(0);
  }
  return golden;
}

}  // namespace support
