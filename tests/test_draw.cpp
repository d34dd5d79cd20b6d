/*
 * Draws boxes, paths, pixels and blocks on a simulated screen and compares a whole page with a
 * picture built separately from text art or rectangles, so a stray pixel fails as surely as a
 * missing one. The fixture makes page 0 both active and visible and fills it with one background
 * colour. Table-driven tests repaint that background before a case, draw, paint the expectation
 * and call PageMatches. In the art a hex digit is a colour and a dot leaves the background as it
 * is. The later tests follow pixels through page switches, page copies and blocks carried between
 * pages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "gfx/draw.h"
#include "platform/devices/devices.h"
#include "platform/machine.h"
#include "support/machine.h"
#include "support/picture.h"

using support::FilledPicture;
using support::PageMatches;
using support::PaintRows;
using support::Picture;

namespace {

// Differs from the colours the tests draw, so an untouched pixel cannot pass for a drawn one.
constexpr int kBackground = 3;

// An inclusive rectangle of the expected picture, clipped to the screen.
void PaintBox(Picture& picture, int x1, int y1, int x2, int y2, int colour) {
  // A box wholly outside runs no iterations: at x 320 the loop starts at 320 with a limit of 319.
  // The rounding test relies on this for its off-screen pixel.
  for (int y = std::max(y1, 0); y <= std::min(y2, pc::kScreenHeight - 1); ++y)
    for (int x = std::max(x1, 0); x <= std::min(x2, pc::kScreenWidth - 1); ++x)
      picture[y * pc::kScreenWidth + x] = static_cast<std::uint8_t>(colour);
}

class Draw : public ::testing::Test {
 protected:
  void SetUp() override {
    // The order matters: the first SetPages on a fresh machine switches to graphics and clears the
    // pages, so the background has to be filled after it.
    support::FreshMachine();
    SetPages(0, 0);
    FillBox(0, 0, 319, 199, kBackground);
  }
};

using BoxRoutine = void (*)(float, float, float, float, float);

TEST_F(Draw, BevelledBoxesLookAsDrawnRingByRing) {
  struct Case {
    const char* name;
    BoxRoutine draw;
    int width, height, fill;
    // The list only refers to its strings, which live as long as the brace-initialised cases
    // array. A Case copied out to outlive that array would dangle.
    std::initializer_list<std::string_view> art;
  };
  const Case cases[] = {
      {"covered_cell",
       DrawRaisedBox,
       10,
       10,
       7,
       {"7777777770", "7fffffff80", "7f77777780", "7f77777780", "7f77777780",
        "7f77777780", "7f77777780", "7f77777780", "7888888880", "0000000000"}},
      {"raised_fill_2",
       DrawRaisedBox,
       10,
       10,
       2,
       {"7777777770", "7fffffff80", "7f22222780", "7f22222780", "7f22222780",
        "7f22222780", "7f22222780", "7f77777780", "7888888880", "0000000000"}},
      {"sunken_fill_2",
       DrawSunkenBox,
       10,
       10,
       2,
       {"8888888880", "8777777770", "8722222f70", "8722222f70", "8722222f70",
        "8722222f70", "8722222f70", "87ffffff70", "8777777770", "0000000000"}},
      {"big_letter_pixel",
       DrawRaisedBox,
       6,
       6,
       2,
       {"777770", "7fff80", "7f2780", "7f7780", "788880", "000000"}},
      {"big_letter_pixel_sunken",
       DrawSunkenBox,
       6,
       6,
       2,
       {"888880", "877770", "872f70", "87ff70", "877770", "000000"}},
  };
  for (const Case& c : cases) {
    FillBox(0, 0, 319, 199, kBackground);
    // Corners are inclusive, so a width of 10 runs from 40 to 49. At 6 by 6 the rings leave a
    // single pixel of fill, at offset (2, 2).
    c.draw(40, 50, 40 + c.width - 1, 50 + c.height - 1, c.fill);
    Picture expected = FilledPicture(kBackground);
    PaintRows(expected, 40, 50, c.art);
    EXPECT_TRUE(PageMatches(0, expected)) << c.name;
  }
}

TEST_F(Draw, ScreenSizedRaisedBoxPutsItsOuterRingOnTheScreenBorder) {
  DrawRaisedBox(0, 0, 319, 199, 0);
  // The box's black right and bottom edges, column 319 and row 199, have the same colour as the
  // fill, so starting from 0 covers them and the calls below paint just the coloured rings.
  Picture expected = FilledPicture(0);
  PaintBox(expected, 0, 0, 318, 0, 7);
  PaintBox(expected, 0, 0, 0, 198, 7);
  PaintBox(expected, 1, 1, 317, 1, 15);
  PaintBox(expected, 1, 1, 1, 197, 15);
  PaintBox(expected, 318, 1, 318, 198, 8);
  PaintBox(expected, 1, 198, 318, 198, 8);
  PaintBox(expected, 317, 2, 317, 197, 7);
  PaintBox(expected, 2, 197, 317, 197, 7);
  EXPECT_TRUE(PageMatches(0, expected)) << "screen_box";
}

TEST_F(Draw, FlagGlyphOnACoveredCell) {
  struct Case {
    const char* name;
    int x, y;
  };
  // The last cell hangs off the left edge: the path is clipped, not wrapped.
  const Case cells[] = {{"flag", 100, 80}, {"flag_clipped", -4, 80}};
  for (const Case& cell : cells) {
    FillBox(0, 0, 319, 199, kBackground);
    DrawRaisedBox(cell.x, cell.y, cell.x + 9, cell.y + 9, 7);
    SetPixel(cell.x + 5, cell.y + 7, 0);
    // A stroke colours both of its ends. u4 runs black from row 7 up to row 3, then c4 and u start
    // at row 3 again and recolour that pixel to 4, which is why the art's row 3 shows 444 and not
    // 440.
    DrawPath(cell.x + 5, cell.y + 7, "c0rllru4c4ulldr");
    Picture expected = FilledPicture(kBackground);
    PaintRows(
        expected, cell.x, cell.y,
        {"7777777770", "7fffffff80", "7f74447780", "7f74447780", "7f77707780",
         "7f77707780", "7f77707780", "7f77000780", "7888888880", "0000000000"});
    EXPECT_TRUE(PageMatches(0, expected)) << cell.name;
  }
}

TEST_F(Draw, PathCommands) {
  struct Case {
    const char* name;
    float x, y;
    const char* path;
    int artY;  // the art's top-left pixel is (10, artY)
    std::initializer_list<std::string_view> art;
  };
  // A count of n paints n + 1 pixels because the start is included: r3 gives 5555. An unknown
  // letter is skipped together with its number, as x7 is. In the last case the pen goes from row
  // -3 up to -7 and then down 10 to row 3, leaving rows 0 to 3 visible; a pen stopped at the
  // border would end elsewhere.
  const Case cases[] = {
      {"number_after_move", 10, 10, "c5r3d2", 10, {"5555", "...5", "...5"}},
      {"upper_case", 10, 10, "C9R2D1L2", 10, {"999", "999"}},
      {"colour_only_draws_nothing", 10, 10, "c5c6", 10, {}},
      {"other_letters_draw_nothing", 10, 10, "c2x7r1zd1", 10, {"22", ".2"}},
      {"start_rounds_half_to_even", 10.5f, 10.5f, "c4r1", 10, {"44"}},
      {"pen_keeps_moving_off_screen",
       10,
       -3,
       "c1u4d10",
       0,
       {"1", "1", "1", "1"}},
  };
  for (const Case& c : cases) {
    FillBox(0, 0, 319, 199, kBackground);
    DrawPath(c.x, c.y, c.path);
    Picture expected = FilledPicture(kBackground);
    PaintRows(expected, 10, c.artY, c.art);
    EXPECT_TRUE(PageMatches(0, expected)) << c.name;
  }
}

TEST_F(Draw, FillBoxTakesItsCornersInEitherOrder) {
  const float corners[][4] = {
      {5, 5, 10, 10}, {10, 10, 5, 5}, {10, 5, 5, 10}, {5, 10, 10, 5}};
  // One expectation serves all four corner orders, since each must fill the same 6 by 6 square.
  Picture expected = FilledPicture(kBackground);
  PaintBox(expected, 5, 5, 10, 10, 12);
  for (const auto& c : corners) {
    FillBox(0, 0, 319, 199, kBackground);
    FillBox(c[0], c[1], c[2], c[3], 12);
    EXPECT_TRUE(PageMatches(0, expected))
        << "fill_corners_" + std::to_string(int(c[0])) + "_" +
               std::to_string(int(c[1]));
  }
}

TEST_F(Draw, BoxesPartlyOffTheScreenDrawTheirVisiblePart) {
  // Far beyond the screen yet still within a 32-bit int, so the case tests clipping and not the
  // conversion of an oversized float.
  constexpr float kHuge = 1e9f;
  const float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Rect {
    int x1, y1, x2, y2;
  };
  struct Case {
    const char* name;
    bool frame;
    float x1, y1, x2, y2;
    // The inclusive parts that should show, painted in colour 14; an empty list means the call
    // must leave the page untouched.
    std::vector<Rect> visible;
  };
  // A frame edge that lies off the screen disappears and is not drawn along the border: with x1 at
  // -3 the expectation has the top, bottom and right lines but no left one. A box with NaN
  // coordinates draws nothing.
  const Case cases[] = {
      {"fill_top_left", false, -5, -5, 3, 2, {{0, 0, 3, 2}}},
      {"fill_bottom_right", false, 315, 195, 400, 250, {{315, 195, 319, 199}}},
      {"fill_beyond_every_edge",
       false,
       -kHuge,
       -kHuge,
       kHuge,
       kHuge,
       {{0, 0, 319, 199}}},
      {"fill_wholly_off", false, -10, -10, -1, -1, {}},
      {"fill_wholly_right", false, 320, 0, 330, 199, {}},
      {"fill_not_a_number", false, kNaN, 0, kNaN, 10, {}},
      {"frame_left_edge_off",
       true,
       -3,
       10,
       5,
       20,
       {{0, 10, 5, 10}, {0, 20, 5, 20}, {5, 10, 5, 20}}},
      {"frame_bottom_edge_off",
       true,
       300,
       190,
       310,
       205,
       {{300, 190, 310, 190}, {300, 190, 300, 199}, {310, 190, 310, 199}}},
  };
  for (const Case& c : cases) {
    FillBox(0, 0, 319, 199, kBackground);
    if (c.frame)
      FrameBox(c.x1, c.y1, c.x2, c.y2, 14);
    else
      FillBox(c.x1, c.y1, c.x2, c.y2, 14);
    Picture expected = FilledPicture(kBackground);
    for (const Rect& r : c.visible)
      PaintBox(expected, r.x1, r.y1, r.x2, r.y2, 14);
    EXPECT_TRUE(PageMatches(0, expected)) << c.name;
  }
  FillBox(0, 0, 319, 199, kBackground);
  DrawRaisedBox(315, 195, 324, 204, 7);
  Picture expected = FilledPicture(kBackground);
  // The 10 by 10 box starts at (315, 195), so its upper left 5 by 5 pixels remain: the same corner
  // as in covered_cell above.
  PaintRows(expected, 315, 195, {"77777", "7ffff", "7f777", "7f777", "7f777"});
  EXPECT_TRUE(PageMatches(0, expected)) << "raised_box_corner_off";
}

TEST_F(Draw, CoordinatesAndColoursRoundHalvesToEven) {
  struct Case {
    float x, y, colour;
    int px, py, pc;
  };
  // Ties go to the even neighbour: 1.5 and 2.5 both become 2, while colour 4.5 becomes 4 and 5.5
  // becomes 6. -0.5 becomes 0 and is visible in column 0; 319.5 becomes 320 and falls off the
  // screen, so nothing is expected there.
  const Case cases[] = {
      {0.5f, 0.5f, 1, 0, 0, 1},     {1.5f, 2.5f, 1, 2, 2, 1},
      {2.49f, 3.51f, 1, 2, 4, 1},   {-0.5f, 6, 1, 0, 6, 1},
      {10, 10, 4.5f, 10, 10, 4},    {10, 10, 5.5f, 10, 10, 6},
      {10, 10, 6.4999f, 10, 10, 6}, {319.5f, 199.5f, 2, 320, 200, 2},
  };
  for (const Case& c : cases) {
    FillBox(0, 0, 319, 199, kBackground);
    SetPixel(c.x, c.y, c.colour);
    Picture expected = FilledPicture(kBackground);
    PaintBox(expected, c.px, c.py, c.px, c.py, c.pc);
    EXPECT_TRUE(PageMatches(0, expected)) << "round_" + std::to_string(c.x) +
                                                 "_" + std::to_string(c.y) +
                                                 "_" + std::to_string(c.colour);
  }
  FillBox(0, 0, 319, 199, kBackground);
  FillBox(0.5f, 1.5f, 4.5f, 5.5f, 1.5f);
  // Corners are rounded one by one, not the size: 10.5 goes to 10 and 13.5 to 14, which makes the
  // frame 5 pixels wide although its corners are 3 apart.
  FrameBox(10.5f, 10.5f, 13.5f, 13.5f, 2.5f);
  Picture expected = FilledPicture(kBackground);
  PaintBox(expected, 0, 2, 4, 6, 2);
  PaintRows(expected, 10, 10, {"22222", "2...2", "2...2", "2...2", "22222"});
  EXPECT_TRUE(PageMatches(0, expected)) << "round_boxes";
}

TEST_F(Draw, CopyPageRoundTripRestoresTheWorkingPage) {
  DrawRaisedBox(20, 20, 120, 90, 7);
  DrawPath(50, 50, "c4r30d10");
  const Picture original = support::PageCopy(0);
  CopyPage(0, 1);
  // Overwrites the whole of page 0, so the match after the copy back can only come from page 1.
  DrawSunkenBox(0, 0, 319, 199, 2);
  EXPECT_EQ(pc::ActivePage(), 0);
  EXPECT_EQ(pc::VisiblePage(), 0);
  EXPECT_TRUE(PageMatches(1, original));
  CopyPage(1, 0);
  EXPECT_TRUE(PageMatches(0, original));
  // Pairs the game never asks for change nothing.
  CopyPage(0, 0);
  CopyPage(0, pc::kPageCount);
  CopyPage(-1, 0);
  EXPECT_TRUE(PageMatches(0, original));
}

// Uses no fixture, because Draw's SetUp would already have made the first SetPages call.
TEST(Pages, FirstSetPagesSwitchesToGraphicsAndClearsOnlyOnce) {
  support::FreshMachine();
  ASSERT_FALSE(pc::GraphicsModeOn());
  // A mark on a page that is neither drawn on nor shown here; its disappearance proves that the
  // switch to graphics clears more than the selected pages.
  pc::PagePixels(2)[100] = 9;
  SetPages(1, 0);
  EXPECT_TRUE(pc::GraphicsModeOn());
  EXPECT_EQ(pc::PagePixels(2)[100], 0);
  EXPECT_EQ(pc::ActivePage(), 1);
  EXPECT_EQ(pc::VisiblePage(), 0);
  FillBox(0, 0, 9, 9, 5);
  EXPECT_EQ(pc::PagePixels(1)[0], 5);
  EXPECT_EQ(pc::PagePixels(0)[0], 0);
  SetPages(0, 0);
  // Page 1 keeps its drawing: a second SetPages changes the selection and must not clear again.
  EXPECT_EQ(pc::PagePixels(1)[0], 5);
  EXPECT_EQ(pc::ActivePage(), 0);
}

TEST_F(Draw, BlocksMoveBetweenPagesAsStraightCopies) {
  SetPages(1, 0);
  // Black is the colour to watch. The surroundings, the box's dark edges and the centre pixel are
  // 0, and they must overwrite the background on page 0 and not count as transparent.
  FillBox(0, 0, 319, 199, 0);
  DrawRaisedBox(60, 30, 80, 50, 7);
  SetPixel(70, 40, 0);
  const Picture source = support::PageCopy(1);
  BlockBuffer block;
  // The corners are given bottom right first. Both ends count, so the width is 80 - 60 + 1 = 21.
  GrabBlock(80, 50, 60, 30, block);
  EXPECT_EQ(block.width, 21);
  EXPECT_EQ(block.height, 21);
  // GrabBlock read the active page 1; PutBlock writes to the active page too, so page 0 has to be
  // selected in between.
  SetPages(0, 0);
  PutBlock(60, 30, block);
  PutBlock(200, 100, block);
  Picture expected = FilledPicture(kBackground);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) {
      const std::uint8_t pixel = source[(30 + y) * pc::kScreenWidth + 60 + x];
      expected[(30 + y) * pc::kScreenWidth + 60 + x] = pixel;
      expected[(100 + y) * pc::kScreenWidth + 200 + x] = pixel;
    }
  EXPECT_TRUE(PageMatches(0, expected)) << "block_copies";
}

TEST_F(Draw, BlocksPartlyOffTheScreenAreClipped) {
  FillBox(0, 0, 4, 4, 6);
  BlockBuffer block;
  // The part outside the screen is kept in the block as 0, so the square of colour 6 lies at block
  // offsets 5 to 9 in both directions.
  GrabBlock(-5, -5, 4, 4, block);
  ASSERT_EQ(block.width, 10);
  ASSERT_EQ(block.height, 10);
  PutBlock(315, 195, block);
  // At x -8 just block columns 8 and 9 show, in screen columns 0 and 1: rows 0 to 4 are 0 and rows
  // 5 to 9 are 6. The block put at (315, 195) shows its offsets 0 to 4, all 0.
  PutBlock(-8, 100, block);
  Picture expected = FilledPicture(kBackground);
  PaintBox(expected, 0, 0, 4, 4, 6);
  PaintBox(expected, 315, 195, 319, 199, 0);
  PaintBox(expected, 0, 100, 1, 104, 0);
  PaintBox(expected, 0, 105, 1, 109, 6);
  EXPECT_TRUE(PageMatches(0, expected)) << "block_clipped";

  BlockBuffer tooLarge;
  // 100 by 100 pixels is more than the buffer takes; the grab leaves an empty block, and putting
  // that one changes nothing.
  GrabBlock(0, 0, 99, 99, tooLarge);
  EXPECT_EQ(tooLarge.width * tooLarge.height, 0);
  PutBlock(0, 0, tooLarge);
  EXPECT_TRUE(PageMatches(0, expected)) << "block_too_large";
}

}  // namespace
