/*
 * Makes, paints and compares screen pictures held as one colour index per pixel, row by row. The
 * three public checks all end in Compare, where a mask selects the pixels that count: all of them
 * for whole pictures, only those drawn as hex digits for PixelsAre. On a mismatch WriteComparison
 * saves the panels under a name derived from the running test.
 */
#include "support/picture.h"

#include <algorithm>
#include <filesystem>

#include "platform/machine.h"
#include "support/png.h"

namespace support {
namespace {

constexpr int kWidth = pc::kScreenWidth;
constexpr int kHeight = pc::kScreenHeight;
constexpr std::uint32_t kMismatch = 0xFFFF00FF;
constexpr std::uint32_t kAgreed = 0xFF202020;

// Returns -1 for anything but a hex digit, which the callers take as a pixel to leave alone; this
// is how '.' works.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Actual, expected and difference side by side; `mask` marks the pixels
// that take part in the comparison.
void WriteComparison(const Picture& actual, const Picture& expected,
                     const std::vector<bool>& mask) {
  pc::Frame frame;
  frame.width = kWidth * 3;
  frame.height = kHeight;
  frame.pixels.assign(static_cast<std::size_t>(frame.width) * kHeight, 0);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int i = y * kWidth + x;
      std::uint32_t* row =
          &frame.pixels[static_cast<std::size_t>(y) * frame.width];
      row[x] = pc::kPalette[actual[i] & 0x0F];
      // Pixels outside the mask are grey in the second and third panels, while the first shows the
      // complete actual picture.
      row[kWidth + x] = mask[i] ? pc::kPalette[expected[i] & 0x0F] : kAgreed;
      row[2 * kWidth + x] =
          mask[i] && actual[i] != expected[i] ? kMismatch : kAgreed;
    }
  WritePng(FailurePngPath(), frame);
}

::testing::AssertionResult Compare(const Picture& actual,
                                   const Picture& expected,
                                   const std::vector<bool>& mask) {
  int mismatches = 0;
  int first = -1;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    if (!mask[i] || actual[i] == expected[i]) continue;
    // Only the first mismatch sets `first`; its starting value of -1 never reaches the message,
    // since no mismatch means an early return.
    if (mismatches++ == 0) first = i;
  }
  if (mismatches == 0) return ::testing::AssertionSuccess();
  WriteComparison(actual, expected, mask);
  return ::testing::AssertionFailure()
         << mismatches << " pixels differ; first at (" << first % kWidth << ", "
         << first / kWidth << "): " << int{actual[first]} << " instead of "
         << int{expected[first]} << "; see " << FailurePngPath();
}

}  // namespace

Picture FilledPicture(std::uint8_t colour) {
  return Picture(static_cast<std::size_t>(kWidth) * kHeight, colour);
}

// The result is a copy, so later drawing on the page does not change it.
Picture PageCopy(int page) {
  const std::uint8_t* pixels = pc::PagePixels(page);
  return Picture(pixels, pixels + kWidth * kHeight);
}

void PaintRows(Picture& picture, int x, int y,
               std::initializer_list<std::string_view> rows) {
  int dy = 0;
  for (std::string_view row : rows) {
    for (int dx = 0; dx < static_cast<int>(row.size()); ++dx) {
      int value = HexValue(row[dx]);
      int px = x + dx, py = y + dy;
      // Digits beyond the screen edge are dropped. The row "1.F" at x = 5 sets pixel 5 to 1 and
      // pixel 7 to 15 and keeps pixel 6.
      if (value >= 0 && px >= 0 && px < kWidth && py >= 0 && py < kHeight)
        picture[py * kWidth + px] = static_cast<std::uint8_t>(value);
    }
    ++dy;
  }
}

::testing::AssertionResult PageMatches(int page, const Picture& expected) {
  return Compare(
      PageCopy(page), expected,
      std::vector<bool>(static_cast<std::size_t>(kWidth) * kHeight, true));
}

::testing::AssertionResult PictureMatches(const Picture& actual,
                                          const Picture& expected) {
  return Compare(
      actual, expected,
      std::vector<bool>(static_cast<std::size_t>(kWidth) * kHeight, true));
}

::testing::AssertionResult PixelsAre(
    int page, int x, int y, std::initializer_list<std::string_view> rows) {
  // Starts from the page itself, so pixels not named in `rows` already hold the actual colours.
  Picture expected = PageCopy(page);
  std::vector<bool> mask(static_cast<std::size_t>(kWidth) * kHeight, false);
  int dy = 0;
  for (std::string_view row : rows) {
    for (int dx = 0; dx < static_cast<int>(row.size()); ++dx) {
      int px = x + dx, py = y + dy;
      // PaintRows would silently drop such a pixel and the check would cover less than was drawn,
      // so it fails here, even for a '.'.
      if (px < 0 || px >= kWidth || py < 0 || py >= kHeight)
        return ::testing::AssertionFailure() << "expected pixel (" << px << ", "
                                             << py << ") lies off the screen";
      if (HexValue(row[dx]) >= 0) mask[py * kWidth + px] = true;
    }
    ++dy;
  }
  // Painting applies the same digit rule as the mask above, so each masked pixel has its expected
  // colour.
  PaintRows(expected, x, y, rows);
  return Compare(PageCopy(page), expected, mask);
}

// The name depends only on the test, so a second failing comparison in the same test overwrites
// the first picture.
std::string FailurePngPath() {
  std::filesystem::path directory =
      std::filesystem::path(MORLEX_TEST_BINARY_DIR) / "failures";
  std::error_code ignored;
  std::filesystem::create_directories(directory, ignored);
  std::string name = "unnamed";
  // There is no current test while GoogleTest is between tests, and the name then stays "unnamed".
  if (const auto* info =
          ::testing::UnitTest::GetInstance()->current_test_info()) {
    name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterised tests carry slashes in their names, which would be read as directories:
    // "Sizes/Draw.Page/0" becomes "Sizes_Draw.Page_0".
    std::replace(name.begin(), name.end(), '/', '_');
  }
  return (directory / (name + ".png")).string();
}

}  // namespace support
