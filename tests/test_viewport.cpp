// The window's picture placement and the mouse mapping through it.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/present/viewport.h"

namespace {

using host::present::PixelAspect;

// The two shapes the tables use. Classic fits a 4:3 picture, so a 1280 x 960 window is filled
// whole. Square keeps the 320 x 200 pixels square, so the same window shows 1280 x 800 between
// bars of 80.
constexpr PixelAspect kClassic = PixelAspect::Classic;
constexpr PixelAspect kSquare = PixelAspect::Square;

struct PointCase {
  const char* what;
  // In the rows the first two numbers are the window's size in points and the next two its size in
  // pixels. They differ only in the HiDPI rows, where 640 x 480 points cover 1280 x 960 pixels.
  // The clicked point is in the first unit.
  host::present::WindowGeometry geometry;
  int pointX, pointY;
  // For a point on a bar this is the nearest pixel of the picture, each axis held to its range on
  // its own: (1919, 0) on the right bar gives (319, 0), while (0, 540) on the left bar keeps its
  // row, 100.
  int pixelX, pixelY;
  // Last and with a default, so that only the rows for points off the picture have to spell it
  // out.
  bool onPicture = true;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PointCase. Without it a failing row would be printed as raw bytes instead of its name.
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.what; }

class MapWindowPointTest : public testing::TestWithParam<PointCase> {};

TEST_P(MapWindowPointTest, GivesThePixelShownAndItsDriverUnits) {
  const PointCase& c = GetParam();
  // The rows hold only if the centre of a point is mapped, not its corner. With pixels 4.8 high,
  // row 955 gives 955 / 4.8 = 198.96, which is still pixel 198, but 955.5 / 4.8 = 199.06 is the
  // 199 expected. The window of one point lands on (160, 100) for the same reason.
  const host::present::PicturePoint point =
      host::present::MapWindowPoint(c.geometry, c.pointX, c.pointY);
  EXPECT_EQ(point.pixelX, c.pixelX) << c.what;
  EXPECT_EQ(point.pixelY, c.pixelY) << c.what;
  // Driver units count 640 across the picture but 200 down it, so only x is doubled: pixel 319 is
  // driver x 638.
  EXPECT_EQ(point.driverX, 2 * c.pixelX) << c.what;
  EXPECT_EQ(point.driverY, c.pixelY) << c.what;
  EXPECT_EQ(point.onPicture, c.onPicture) << c.what;
}

// 1280 x 960 shows each pixel 4 wide and 4.8 high; 1920 x 1080 puts the
// 1440 x 1080 picture between bars of 240; 800 x 1200 puts 800 x 600
// between bars of 300 above and below.
INSTANTIATE_TEST_SUITE_P(
    Table, MapWindowPointTest,
    testing::Values(
        PointCase{"top-left", {1280, 960, 1280, 960, kClassic}, 0, 0, 0, 0},
        PointCase{"bottom-right",
                  {1280, 960, 1280, 960, kClassic},
                  1279,
                  959,
                  319,
                  199},
        PointCase{"first point of pixel 319 and 199",
                  {1280, 960, 1280, 960, kClassic},
                  1276,
                  955,
                  319,
                  199},
        PointCase{"last point of pixel 318 and 198",
                  {1280, 960, 1280, 960, kClassic},
                  1275,
                  954,
                  318,
                  198},
        PointCase{"second pixel", {1280, 960, 1280, 960, kClassic}, 4, 5, 1, 1},
        PointCase{
            "left bar edge", {1920, 1080, 1920, 1080, kClassic}, 240, 0, 0, 0},
        PointCase{"on the left bar",
                  {1920, 1080, 1920, 1080, kClassic},
                  0,
                  540,
                  0,
                  100,
                  false},
        PointCase{"last point of the picture",
                  {1920, 1080, 1920, 1080, kClassic},
                  1679,
                  1079,
                  319,
                  199},
        PointCase{"on the right bar",
                  {1920, 1080, 1920, 1080, kClassic},
                  1919,
                  0,
                  319,
                  0,
                  false},
        PointCase{
            "centre", {1920, 1080, 1920, 1080, kClassic}, 960, 540, 160, 100},
        PointCase{"above the picture",
                  {800, 1200, 800, 1200, kClassic},
                  0,
                  0,
                  0,
                  0,
                  false},
        PointCase{"picture's first row",
                  {800, 1200, 800, 1200, kClassic},
                  799,
                  300,
                  319,
                  0},
        PointCase{"picture's last row",
                  {800, 1200, 800, 1200, kClassic},
                  0,
                  899,
                  0,
                  199},
        PointCase{"below the picture",
                  {800, 1200, 800, 1200, kClassic},
                  0,
                  1199,
                  0,
                  199,
                  false},
        PointCase{"HiDPI: points are half the pixels",
                  {640, 480, 1280, 960, kClassic},
                  639,
                  479,
                  319,
                  199},
        PointCase{"HiDPI centre",
                  {640, 480, 1280, 960, kClassic},
                  320,
                  240,
                  160,
                  100},
        PointCase{"HiDPI: pixel 1 starts at point 2",
                  {640, 480, 1280, 960, kClassic},
                  2,
                  0,
                  1,
                  0},
        PointCase{"square pixels",
                  {1280, 800, 1280, 800, kSquare},
                  1279,
                  799,
                  319,
                  199},
        PointCase{"square pixels in a 4:3 window: first row below the bar",
                  {1280, 960, 1280, 960, kSquare},
                  0,
                  80,
                  0,
                  0},
        PointCase{"square pixels in a 4:3 window: on the bar",
                  {1280, 960, 1280, 960, kSquare},
                  640,
                  79,
                  160,
                  0,
                  false},
        PointCase{"square pixels, last row",
                  {1280, 960, 1280, 960, kSquare},
                  0,
                  879,
                  0,
                  199},
        PointCase{
            "a window of one point", {1, 1, 1, 1, kClassic}, 0, 0, 160, 100},
        PointCase{"a window not yet sized",
                  {0, 0, 0, 0, kClassic},
                  5,
                  5,
                  0,
                  0,
                  false}));

// One side of the window limits the picture and the space left on the other is halved into bars.
// For 1920 x 1080 with square pixels the height limits: 1080 * 320 / 200 = 1728 wide, leaving
// (1920 - 1728) / 2 = 96 on each side. A window of no size must give an empty rectangle.
TEST(FitPicture, CentresTheLargestRectangleOfThePictureShape) {
  struct Case {
    int width, height;
    PixelAspect aspect;
    pc::Rect shown;
  };
  const Case cases[] = {
      {1280, 960, kClassic, {0, 0, 1280, 960}},
      {1920, 1080, kClassic, {240, 0, 1440, 1080}},
      {800, 1200, kClassic, {0, 300, 800, 600}},
      {1000, 1000, kClassic, {0, 125, 1000, 750}},
      {1280, 1024, kSquare, {0, 112, 1280, 800}},
      {1920, 1080, kSquare, {96, 0, 1728, 1080}},
      {0, 0, kClassic, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const pc::Rect shown =
        host::present::FitPicture(c.width, c.height, c.aspect);
    EXPECT_EQ(shown.x, c.shown.x) << c.width << "x" << c.height;
    EXPECT_EQ(shown.y, c.shown.y) << c.width << "x" << c.height;
    EXPECT_EQ(shown.width, c.shown.width) << c.width << "x" << c.height;
    EXPECT_EQ(shown.height, c.shown.height) << c.width << "x" << c.height;
  }
}

// At scale n the picture needs 320n x 240n with classic pixels and 320n x 200n with square ones,
// and the tighter side decides. 1366 x 728 has room for 4 across but only 3 down (720), so 3. The
// result never drops below 1, even for 300 x 200, where the picture at scale 1 does not fit.
TEST(LargestWholeScale, FitsWholeMultiplesOfThePictureIntoTheDesktop) {
  struct Case {
    int width, height;
    PixelAspect aspect;
    int scale;
  };
  const Case cases[] = {
      {1280, 1024, kClassic, 4}, {1920, 1040, kClassic, 4},
      {1366, 728, kClassic, 3},  {3840, 2120, kClassic, 8},
      {300, 200, kClassic, 1},   {1920, 1080, kSquare, 5},
  };
  for (const Case& c : cases)
    EXPECT_EQ(host::present::LargestWholeScale(c.width, c.height, c.aspect),
              c.scale)
        << c.width << "x" << c.height;
}

}  // namespace
