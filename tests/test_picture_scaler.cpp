// The frame scaled to its shown size: whole factors stay exact, edges stay
// sharp (at most one blended pixel), and a redone band equals a redone
// picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

#include "platform/present/picture_scaler.h"

namespace {

// Both colours have the top byte set, as RandomFrame's pixels do, so black and white differ just
// in the lower 24 bits.
constexpr std::uint32_t kBlack = 0xFF000000;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// The two directions scale independently: 320x200 shown at 1280x1000 is 4 times across and 5 times
// down.
struct Size {
  int frameWidth, frameHeight, shownWidth, shownHeight;
};

void PrintTo(const Size& s, std::ostream* os) {
  *os << s.frameWidth << "x" << s.frameHeight << " shown at " << s.shownWidth
      << "x" << s.shownHeight;
}

// The same seed gives the same frame on every run, so a failure can be repeated.
std::vector<std::uint32_t> RandomFrame(int width, int height, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height);
  for (auto& pixel : frame) pixel = 0xFF000000u | (random() & 0xFFFFFFu);
  return frame;
}

// Configure comes first because WholeArea and Scale work with the sizes it sets. The scaler is the
// caller's, so it stays configured for further calls, which Bands relies on. The result has no gap
// between rows.
std::vector<std::uint32_t> ScaleAll(host::present::PictureScaler& scaler,
                                    const Size& s,
                                    const std::vector<std::uint32_t>& frame) {
  scaler.Configure(s.frameWidth, s.frameHeight, s.shownWidth, s.shownHeight);
  std::vector<std::uint32_t> shown(static_cast<std::size_t>(s.shownWidth) *
                                   s.shownHeight);
  scaler.Scale(frame.data(), shown.data(), scaler.WholeArea());
  return shown;
}

TEST(PictureScaler, WholeMultiplesRepeatEachPixelExactly) {
  const Size sizes[] = {{320, 200, 320, 200},
                        {320, 200, 1280, 1000},
                        {720, 400, 1440, 1200},
                        {320, 200, 960, 200}};
  for (const Size& s : sizes) {
    const auto frame = RandomFrame(s.frameWidth, s.frameHeight, 1);
    host::present::PictureScaler scaler;
    const auto shown = ScaleAll(scaler, s, frame);
    // For 720x400 shown at 1440x1200 the factors are 2 and 3, so shown pixel (5, 7) must equal
    // frame pixel (2, 2). The divisions are exact for every size listed above.
    const int across = s.shownWidth / s.frameWidth;
    const int down = s.shownHeight / s.frameHeight;
    for (int y = 0; y < s.shownHeight; ++y)
      for (int x = 0; x < s.shownWidth; ++x)
        ASSERT_EQ(shown[y * s.shownWidth + x],
                  frame[(y / down) * s.frameWidth + x / across])
            << testing::PrintToString(s) << " at " << x << "," << y;
  }
}

class SharpEdges : public testing::TestWithParam<Size> {};

// A frame black left of and above its middle, white elsewhere: along the
// middle row and column of the shown picture there is one step each way,
// blended over at most one pixel, where the frame's edge falls.
TEST_P(SharpEdges, BlendAtMostOnePixelAtAnEdge) {
  const Size s = GetParam();
  const int edgeX = s.frameWidth / 2, edgeY = s.frameHeight / 2;
  std::vector<std::uint32_t> frame(
      static_cast<std::size_t>(s.frameWidth) * s.frameHeight, kBlack);
  // White takes over past either middle line, which leaves black just in the top left quarter. A
  // row or column through that quarter therefore crosses one edge.
  for (int y = 0; y < s.frameHeight; ++y)
    for (int x = 0; x < s.frameWidth; ++x)
      if (x >= edgeX || y >= edgeY) frame[y * s.frameWidth + x] = kWhite;
  host::present::PictureScaler scaler;
  const auto shown = ScaleAll(scaler, s, frame);

  // Any pixel that is neither pure black nor pure white counts as blended, wherever it lies. The
  // -1 stays if no white is found and then fails the position check below.
  int blendedColumns = 0, firstWhiteColumn = -1;
  const int row = s.shownHeight / 4;  // in the black band
  for (int x = 0; x < s.shownWidth; ++x) {
    const std::uint32_t pixel = shown[row * s.shownWidth + x];
    if (pixel != kBlack && pixel != kWhite) ++blendedColumns;
    if (pixel == kWhite && firstWhiteColumn < 0) firstWhiteColumn = x;
  }
  int blendedRows = 0, firstWhiteRow = -1;
  // A quarter of the way across is inside the black part, so going down this column crosses the
  // horizontal edge.
  const int column = s.shownWidth / 4;
  for (int y = 0; y < s.shownHeight; ++y) {
    const std::uint32_t pixel = shown[y * s.shownWidth + column];
    if (pixel != kBlack && pixel != kWhite) ++blendedRows;
    if (pixel == kWhite && firstWhiteRow < 0) firstWhiteRow = y;
  }
  EXPECT_LE(blendedColumns, 1);
  EXPECT_LE(blendedRows, 1);
  // For 320 shown at 333 the edge falls at 160 * 333 / 320 = 166.5, so a first white column from
  // 165 to 168 passes. The margin leaves room for the blended pixel and for rounding.
  EXPECT_NEAR(firstWhiteColumn,
              static_cast<double>(edgeX) * s.shownWidth / s.frameWidth, 1.5);
  EXPECT_NEAR(firstWhiteRow,
              static_cast<double>(edgeY) * s.shownHeight / s.frameHeight, 1.5);
}

// The factor down is fractional in every size here, while across it is whole for 320 shown at
// 1280, so both kinds meet in one picture.
INSTANTIATE_TEST_SUITE_P(
    Table, SharpEdges,
    testing::Values(Size{320, 200, 1280, 960}, Size{720, 400, 1280, 960},
                    Size{640, 400, 1440, 1080}, Size{320, 200, 1707, 1280},
                    Size{320, 200, 333, 250}, Size{720, 400, 3840, 2880}));

class Bands : public testing::TestWithParam<Size> {};

// Two small changes far apart (a pointer that moved): redoing only the
// shown pixels that they reach, in a window whose rows are longer than the
// picture, equals redoing all.
TEST_P(Bands, RedoingTheReachedAreasEqualsRedoingAll) {
  const Size s = GetParam();
  const auto before = RandomFrame(s.frameWidth, s.frameHeight, 2);
  auto after = before;
  struct Change {
    int left, top, right, bottom;
  };
  // Right and bottom are inclusive. The second change ends on the frame's last column and row,
  // which tests the far corner of the picture as well.
  const Change changes[] = {{5, s.frameHeight / 5, 15, s.frameHeight / 5 + 16},
                            {s.frameWidth - 11, s.frameHeight - 12,
                             s.frameWidth - 1, s.frameHeight - 1}};
  // The exclusive or flips every colour bit and keeps the top byte, so each touched pixel is sure
  // to differ from before.
  for (const Change& c : changes)
    for (int row = c.top; row <= c.bottom; ++row)
      for (int column = c.left; column <= c.right; ++column)
        after[row * s.frameWidth + column] ^= 0x00FFFFFF;

  host::present::PictureScaler scaler;
  const auto shownBefore = ScaleAll(scaler, s, before);
  // Seven extra pixels per row stay black; the check at the end uses them to catch writes past the
  // picture.
  const int stride = s.shownWidth + 7;
  std::vector<std::uint32_t> window(
      static_cast<std::size_t>(stride) * s.shownHeight, kBlack);
  // The window starts as the complete old picture, so a pixel that a change reaches but the redone
  // areas leave out keeps its old value and shows up in the comparison.
  for (int y = 0; y < s.shownHeight; ++y)
    std::copy_n(shownBefore.begin() + y * s.shownWidth, s.shownWidth,
                window.begin() + y * stride);
  for (const Change& c : changes) {
    const auto area = scaler.Reached(c.left, c.top, c.right, c.bottom);
    // Without this limit, an area covering the whole picture would pass the comparison too.
    EXPECT_LT(area.right - area.left, s.shownWidth / 2);
    scaler.Scale(after.data(), window.data(), stride, area);
  }

  // A separate scaler makes the reference, so it cannot depend on anything the first one kept from
  // earlier calls.
  host::present::PictureScaler fresh;
  const auto shownAfter = ScaleAll(fresh, s, after);
  for (int y = 0; y < s.shownHeight; ++y) {
    ASSERT_TRUE(std::equal(shownAfter.begin() + y * s.shownWidth,
                           shownAfter.begin() + (y + 1) * s.shownWidth,
                           window.begin() + y * stride))
        << "shown row " << y;
    ASSERT_TRUE(std::all_of(window.begin() + y * stride + s.shownWidth,
                            window.begin() + (y + 1) * stride,
                            [](std::uint32_t p) { return p == kBlack; }))
        << "past the picture on shown row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, Bands,
                         testing::Values(Size{320, 200, 1280, 960},
                                         Size{720, 400, 1280, 960},
                                         Size{320, 200, 1280, 1000},
                                         Size{640, 400, 1000, 750}));

// True is expected for the first call and whenever the frame size or the shown size changes, and
// false when the same four numbers are repeated. The third call changes just the frame, the fourth
// just the shown size.
TEST(PictureScaler, ConfigureTellsWhenEverythingMustBeRedone) {
  host::present::PictureScaler scaler;
  EXPECT_TRUE(scaler.Configure(720, 400, 1280, 960));
  EXPECT_FALSE(scaler.Configure(720, 400, 1280, 960));
  EXPECT_TRUE(scaler.Configure(320, 200, 1280, 960));
  EXPECT_TRUE(scaler.Configure(320, 200, 1440, 1080));
  EXPECT_EQ(scaler.ShownWidth(), 1440);
  EXPECT_EQ(scaler.ShownHeight(), 1080);
}

}  // namespace
