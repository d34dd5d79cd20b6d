/*
 * Changes the machine's text cells, graphics pages, mouse pointer or clock, then renders the
 * screen and checks single pixels, changed rectangles or golden pictures. Render() draws a whole
 * picture from the current state, while RenderDisplay without force and DisplayOutput compare with
 * what they produced before. The step tables therefore depend on their order, as a step starts
 * from the screen the previous one left. Blinking is tested by advancing the headless clock, not
 * by waiting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/boot.h"
#include "platform/devices/devices.h"
#include "platform/devices/fonts.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "support/golden.h"
#include "support/machine.h"
#include "support/picture.h"

namespace {

namespace headless = host::headless;
using support::CallMouseDriver;

// Microseconds of machine time between two blink changes: blinking characters show from 0 to
// 266,666 and are hidden from 266,667 on.
constexpr std::int64_t kBlinkUs = 266'667;

// Pixels lie row by row. The frame's own width is used because text pictures are 720 wide and
// graphics pictures 320; x and y are not checked against the size.
std::uint32_t At(const pc::Frame& frame, int x, int y) {
  return frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
}

// The true forces a render even when nothing has changed, so the new frame is always filled.
pc::Frame Render() {
  pc::Frame frame;
  pc::RenderDisplay(frame, true);
  return frame;
}

class Display : public ::testing::Test {
 protected:
  void SetUp() override { support::FreshMachine(); }
};

TEST_F(Display, GraphicsPagesShowThroughTheDefaultEgaPalette) {
  // Colour 6 is brown, AA5500, and not the dark yellow AAAA00 that the pattern of the other dark
  // colours would suggest.
  const std::uint32_t rgb[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
      0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
      0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
  };
  pc::SetGraphicsMode();
  // One dot per colour on row 5, 20 columns apart, so that colour 15 lands in column 300 and still
  // fits the row.
  for (int c = 0; c < 16; ++c) pc::PagePixels(0)[c * 20 + 5 * 320] = c;
  pc::Frame frame = Render();
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 200);
  for (int c = 0; c < 16; ++c)
    EXPECT_EQ(At(frame, c * 20, 5), 0xFF000000 | rgb[c]) << "colour " << c;
}

TEST_F(Display, OnlyTheVisiblePageIsShown) {
  pc::SetGraphicsMode();
  pc::PagePixels(0)[0] = 4;
  pc::PagePixels(1)[0] = 9;
  // The second argument chooses the page that is shown: (0, 1) shows page 1 and its colour 9, (1,
  // 0) shows page 0 and its colour 4.
  pc::SelectPages(0, 1);
  EXPECT_EQ(At(Render(), 0, 0), pc::kPalette[9]);
  pc::SelectPages(1, 0);
  EXPECT_EQ(At(Render(), 0, 0), pc::kPalette[4]);
}

// Colour of each of the nine pixel columns of glyph row `row` of a cell.
std::string CellRow(const pc::Frame& frame, int cellRow, int cellColumn,
                    int row, std::uint32_t foreground) {
  // '#' stands for the foreground and '.' for anything else. Cells are 9 x 16 pixels, so cell
  // column 3 starts at x 27.
  std::string dots;
  for (int x = 0; x < 9; ++x)
    dots += At(frame, cellColumn * 9 + x, cellRow * 16 + row) == foreground
                ? '#'
                : '.';
  return dots;
}

TEST_F(Display, TextCellsAreNineBySixteenWithLineCharactersJoined) {
  pc::SetTextColour(14, 1);
  // The space fills the third cell, which puts the A in the fourth, at x 27 to 35. It also ends
  // the hex escape, which would otherwise take the A as another digit.
  pc::WriteText("\xCD\xC9 A");
  pc::Frame frame = Render();
  ASSERT_EQ(frame.width, 720);
  ASSERT_EQ(frame.height, 400);
  std::uint32_t yellow = pc::kPalette[14], blue = pc::kPalette[1];
  // The double line of CDh runs on into the ninth column.
  int lineRow = -1;
  // The row of the line is looked up in the font: the first one with all eight dots set. The ninth
  // dot is not in the font and must come from the renderer.
  for (int row = 0; row < 16 && lineRow < 0; ++row)
    if (pc::kTextFont8x16[0xCD][row] == 0xFF) lineRow = row;
  // Without such a row, the -1 would be used as a pixel row outside the frame.
  ASSERT_GE(lineRow, 0);
  EXPECT_EQ(CellRow(frame, 0, 0, lineRow, yellow), "#########");
  // 'A' (outside C0h-DFh) keeps its ninth column in the background.
  for (int row = 0; row < 16; ++row)
    EXPECT_EQ(At(frame, 3 * 9 + 8, row), blue) << "row " << row;
  // The glyph itself comes from the 8 x 16 font.
  for (int row = 0; row < 16; ++row)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(At(frame, 3 * 9 + x, row),
                (pc::kTextFont8x16['A'][row] & (0x80 >> x)) ? yellow : blue);
}

TEST_F(Display, BlinkingTextTogglesWithMachineTime) {
  // Adding 16 to a text colour makes it blink: 30 is 16 + 14.
  pc::SetTextColour(30, 4);  // blinking yellow on red
  pc::WriteText("\xDB");     // a full block shows the foreground everywhere
  std::uint32_t yellow = pc::kPalette[14], red = pc::kPalette[4];
  struct Case {
    std::int64_t atMicros;
    std::uint32_t colour;
  };
  const Case cases[] = {
      {0, yellow},
      {kBlinkUs - 1, yellow},
      {kBlinkUs, red},
      {2 * kBlinkUs - 1, red},
      {2 * kBlinkUs + 1, yellow},
  };
  for (const Case& c : cases) {
    // The table holds absolute times and the clock takes a step, so the difference is passed on;
    // the cases must therefore be in rising order. Going from kBlinkUs - 1 to kBlinkUs advances by
    // a single microsecond.
    headless::AdvanceMicros(c.atMicros - host::NowMicros());
    EXPECT_EQ(At(Render(), 4, 8), c.colour) << c.atMicros;
  }
}

TEST_F(Display, TheNextChangeIsTheNextBlinkWhileSomethingBlinks) {
  EXPECT_EQ(pc::NextDisplayChangeMicros(), host::kNoDeadline);
  pc::SetTextColour(30, 4);
  // A space has no dots to hide, yet its blinking attribute alone is enough to set a deadline.
  pc::WriteText(" ");
  EXPECT_EQ(pc::NextDisplayChangeMicros(), kBlinkUs);
  headless::AdvanceMicros(kBlinkUs);
  EXPECT_EQ(pc::NextDisplayChangeMicros(), 2 * kBlinkUs);
  pc::SetGraphicsMode();
  EXPECT_EQ(pc::NextDisplayChangeMicros(), host::kNoDeadline);
}

TEST_F(Display, UnchangedPicturesAreNotRenderedAgain) {
  // One frame serves the whole table, so a step is judged against the screen after the one before
  // it.
  pc::Frame frame;
  struct Step {
    const char* what;
    void (*change)();
    bool rendered;
  };
  // What counts is mostly the visible result: moving the text cursor, a hidden pointer or a hidden
  // page needs no new picture. Pages are compared by content: pages 2 and 0 both got colour 5 at
  // pixel 100, so switching between them renders nothing, while page 1 lacks that dot. A machine
  // reset does render again, although the screen is as blank as before.
  const Step steps[] = {
      {"first frame", [] {}, true},
      {"nothing", [] {}, false},
      {"the machine reset, the same blank screen", [] { pc::ResetMachine(); },
       true},
      {"text written", [] { pc::WriteText("x"); }, true},
      {"cursor moved only", [] { pc::NewLine(); }, false},
      {"time passes, nothing blinks",
       [] { headless::AdvanceMicros(kBlinkUs * 3); }, false},
      {"blinking text",
       [] {
         pc::SetTextColour(16 + 7, 0);
         pc::WriteText("b");
       },
       true},
      {"same blink phase", [] { headless::AdvanceMicros(1000); }, false},
      {"blink toggles", [] { headless::AdvanceMicros(kBlinkUs); }, true},
      {"graphics mode", [] { pc::SetGraphicsMode(); }, true},
      {"blink time in graphics", [] { headless::AdvanceMicros(kBlinkUs); },
       false},
      {"hidden page drawn", [] { pc::PagePixels(2)[100] = 5; }, false},
      {"visible page drawn", [] { pc::PagePixels(0)[100] = 5; }, true},
      {"hidden pointer moves", [] { pc::SetMousePosition(10, 10); }, false},
      {"pointer shown", [] { CallMouseDriver(1); }, true},
      {"pointer moves", [] { pc::SetMousePosition(12, 10); }, true},
      {"buttons change", [] { pc::SetMouseButtons(1); }, false},
      {"pointer hidden", [] { CallMouseDriver(2); }, true},
      {"other page shown", [] { pc::SelectPages(0, 2); }, false},
      {"page with other pixels shown", [] { pc::SelectPages(0, 1); }, true},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(pc::RenderDisplay(frame, false), step.rendered) << step.what;
  }
  EXPECT_TRUE(pc::RenderDisplay(frame, true));
}

TEST_F(Display, AnUnchangedFrameIsLeftUntouched) {
  pc::Frame frame;
  pc::RenderDisplay(frame, false);
  // A mark that any rewriting would remove. The call must also return false, so the caller's
  // pixels are not what it compares.
  frame.pixels[0] = 0x12345678;
  EXPECT_FALSE(pc::RenderDisplay(frame, false));
  EXPECT_EQ(frame.pixels[0], 0x12345678u);
}

// Writes a rectangle as "x,y WxH", with spaces between several and an empty string for none. The
// steps below thus also fix the order in which rectangles are reported.
std::string Describe(const std::vector<pc::Rect>& rects) {
  std::string text;
  for (const pc::Rect& r : rects)
    text += (text.empty() ? "" : " ") + std::to_string(r.x) + "," +
            std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
            std::to_string(r.height);
  return text;
}

// The window redoes only the rectangles that an update names, so each must
// cover every changed pixel, and the kept frame must always equal a whole
// render.
TEST_F(Display, AnUpdateNamesJustTheChangedPartsAndKeepsTheWholePicture) {
  pc::DisplayOutput output;
  struct Step {
    const char* what;
    void (*change)();
    const char* rects;
  };
  // A pointer that moves changes two places, the one it left and the one it reached. From pixel
  // 4,24 to 6,26 they overlap and become one rectangle, 6 + 11 - 4 = 13 wide and 26 + 17 - 24 = 19
  // high. A jump to the corner gives two, the second cut to the one pixel still inside the
  // picture.
  const Step steps[] = {
      {"first frame", [] {}, "0,0 720x400"},
      {"nothing", [] {}, ""},
      {"text written", [] { pc::WriteText("ab"); }, "0,0 18x16"},
      {"blinking text on the third row",
       [] {
         // Two new lines lead to y 32 and three spaces to x 27. The spaces look like the blank
         // cells they replace, so only the "b" is named.
         pc::NewLine();
         pc::NewLine();
         pc::WriteText("   ");
         pc::SetTextColour(16 + 7, 0);
         pc::WriteText("b");
       },
       "27,32 9x16"},
      {"blink toggles", [] { headless::AdvanceMicros(kBlinkUs); },
       "27,32 9x16"},
      {"text pointer shown on the second row",
       [] {
         // In text mode a cell covers 8 x 8 mouse units: 40,8 is cell column 5 on row 1, drawn at
         // pixel 45,16.
         pc::SetMousePosition(40, 8);
         CallMouseDriver(1);
       },
       "45,16 9x16"},
      {"text pointer moves to the fourth row",
       [] { pc::SetMousePosition(8, 24); }, "45,16 9x16 9,48 9x16"},
      {"blink toggles with the pointer shown",
       [] { headless::AdvanceMicros(kBlinkUs); }, "27,32 9x16 9,48 9x16"},
      {"graphics mode",
       [] {
         CallMouseDriver(2);
         pc::SetGraphicsMode();
       },
       "0,0 320x200"},
      {"two pixels in a row drawn",
       [] {
         // Columns 10 and 30 of the same row are reported as one span, 30 - 10 + 1 = 21 wide, with
         // the unchanged pixels between them.
         pc::PagePixels(0)[50 * 320 + 10] = 4;
         pc::PagePixels(0)[50 * 320 + 30] = 4;
       },
       "10,50 21x1"},
      {"a column of pixels drawn",
       [] {
         for (int y = 100; y < 110; ++y) pc::PagePixels(0)[y * 320 + 200] = 9;
       },
       "200,100 1x10"},
      {"pointer shown", [] { CallMouseDriver(1); }, "4,24 11x17"},
      {"pointer moves a little", [] { pc::SetMousePosition(12, 26); },
       "4,24 13x19"},
      {"pointer jumps to the corner", [] { pc::SetMousePosition(639, 199); },
       "6,26 11x17 319,199 1x1"},
      {"page under the pointer drawn",
       [] { pc::PagePixels(0)[199 * 320 + 319] = 2; }, "319,199 1x1"},
      {"pointer hidden", [] { CallMouseDriver(2); }, "319,199 1x1"},
      {"other page shown", [] { pc::SelectPages(0, 1); },
       "10,50 21x1 200,100 1x10 319,199 1x1"},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(Describe(output.Update(false)), step.rects) << step.what;
    // A fresh whole render is the reference: a changed pixel outside the named rectangles would
    // leave the kept picture different from it.
    const pc::Frame whole = Render();
    ASSERT_EQ(output.Picture().width, whole.width) << step.what;
    EXPECT_TRUE(output.Picture().pixels == whole.pixels) << step.what;
  }
  // Forcing names the whole picture although the last step left nothing to redo.
  EXPECT_EQ(Describe(output.Update(true)), "0,0 320x200");
}

// A person checks these pictures once; the test keeps them from drifting.
TEST_F(Display, TextScreenLooksAsAPlayerSawIt) {
  pc::SetTextColour(14, 1);
  pc::WriteText("\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  pc::NewLine();
  pc::WriteText("\xBA MORLEX \xBA");
  pc::NewLine();
  pc::WriteText("\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  pc::NewLine();
  pc::SetTextColour(7, 0);
  pc::WriteText(" Arrows \x18 \x19 \x1A \x1B, shades \xB0\xB1\xB2\xDB");
  pc::NewLine();
  pc::SetTextColour(30, 4);
  pc::WriteText(" Blinking on red");
  pc::NewLine();
  EXPECT_TRUE(support::MatchesGolden(Render(), "text_screen_sample"));
  // One blink later the characters of the last line are hidden and their red background stays,
  // hence the second picture.
  headless::AdvanceMicros(kBlinkUs);
  EXPECT_TRUE(support::MatchesGolden(Render(), "text_screen_sample_blinked"));
}

TEST_F(Display, GraphicsTextAndPointerLookAsAPlayerSawThem) {
  pc::SetGraphicsMode();
  // Sixteen upright stripes, 20 pixels wide, one for each colour. They are drawn before the text,
  // which they would otherwise cover.
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      pc::PagePixels(0)[y * 320 + x] = static_cast<std::uint8_t>(x / 20);
  pc::WriteText(" Bad Wave File Format");
  CallMouseDriver(1);
  pc::SetMousePosition(320, 100);
  EXPECT_TRUE(support::MatchesGolden(Render(), "graphics_with_pointer"));
}

// Taking the glyph as an array reference lets the compiler find the number of rows, so the same
// code serves the 16-row and the 8-row font.
template <std::size_t kRows>
bool Blank(const std::uint8_t (&glyph)[kRows]) {
  return std::all_of(glyph, glyph + kRows, [](std::uint8_t r) { return !r; });
}

template <std::size_t kRows>
bool Same(const std::uint8_t (&a)[kRows], const std::uint8_t (&b)[kRows]) {
  return std::equal(a, a + kRows, b);
}

TEST(Fonts, EveryCharacterTheGamePrintsHasItsOwnGlyph) {
  // The space is left out of the range because its glyph must be blank, as checked at the end.
  for (int c = '!'; c <= '~'; ++c) {
    EXPECT_FALSE(Blank(pc::kTextFont8x16[c])) << c;
    EXPECT_FALSE(Blank(pc::kGraphicsFont8x8[c])) << c;
  }
  // The banner's double-line frame and the arrows; a font that draws the
  // double lines as single ones would spoil the banner.
  const std::pair<int, int> doubleAndSingle[] = {
      {0xBA, 0xB3}, {0xBB, 0xBF}, {0xBC, 0xD9},
      {0xC8, 0xC0}, {0xC9, 0xDA}, {0xCD, 0xC4},
  };
  for (auto [twin, single] : doubleAndSingle) {
    EXPECT_FALSE(Blank(pc::kTextFont8x16[twin])) << twin;
    EXPECT_FALSE(Same(pc::kTextFont8x16[twin], pc::kTextFont8x16[single]))
        << twin;
    EXPECT_FALSE(Same(pc::kGraphicsFont8x8[twin], pc::kGraphicsFont8x8[single]))
        << twin;
  }
  for (int arrow : {0x18, 0x19, 0x1A, 0x1B}) {
    EXPECT_FALSE(Blank(pc::kTextFont8x16[arrow])) << arrow;
    EXPECT_FALSE(Blank(pc::kGraphicsFont8x8[arrow])) << arrow;
  }
  EXPECT_TRUE(Blank(pc::kTextFont8x16[' ']));
  EXPECT_TRUE(Blank(pc::kTextFont8x16[0]));
}

// A graphics screen filled with green, colour 2, on which the black and white of the pointer stand
// out. The base SetUp() must run first, since it starts the machine afresh and would undo the mode
// and the page.
class Pointer : public Display {
 protected:
  void SetUp() override {
    Display::SetUp();
    pc::SetGraphicsMode();
    std::memset(pc::PagePixels(0), 2, 320 * 200);
    // Mouse driver function 1 shows the pointer; function 2, used further on, hides it.
    CallMouseDriver(1);
  }
};

TEST_F(Pointer, AnArrowWithItsTipOnTheHotSpotDrawsOverThePageOnly) {
  pc::SetMousePosition(201, 50);  // pixel x 100.5 lands on column 100
  pc::Frame frame = Render();
  std::uint32_t black = pc::kPalette[0], white = pc::kPalette[15],
                green = pc::kPalette[2];
  EXPECT_EQ(At(frame, 100, 50), black);  // the tip
  EXPECT_EQ(At(frame, 99, 50), green);   // nothing left of the tip
  EXPECT_EQ(At(frame, 100, 49), green);  // nothing above it
  EXPECT_EQ(At(frame, 101, 53), white);  // inside the arrow
  EXPECT_EQ(At(frame, 100, 58), black);  // its left outline
  EXPECT_EQ(At(frame, 115, 50), green);
  // The pages never hold the pointer.
  EXPECT_TRUE(support::PageMatches(0, support::FilledPicture(2)));
}

TEST_F(Pointer, IsClippedAtTheEdgesOfThePicture) {
  for (auto [x, y] : {std::pair{-2, -2}, {636, 198}, {639, 199}, {0, 0}}) {
    pc::SetMousePosition(x, y);
    pc::Frame frame = Render();
    // Mouse x counts two units per pixel and y one, so 639,199 is pixel 319,199. In the ranges set
    // at the start, negative positions are held at 0.
    int hotX = std::max(x, 0) / 2, hotY = std::max(y, 0);
    EXPECT_EQ(At(frame, hotX, hotY), pc::kPalette[0]) << x << ", " << y;
  }
  // Inside the game's own ranges the tip reaches pixel (-1, -2), off screen.
  CallMouseDriver(7, 0, 0xFFFE, 636);
  // FFFEh is -2 as a signed 16-bit number. The ranges must be widened before the pointer is moved,
  // or -2,-2 would be held at 0,0 again.
  CallMouseDriver(8, 0, 0xFFFE, 198);
  pc::SetMousePosition(-2, -2);
  pc::Frame frame = Render();
  // This pixel is one column right of the tip and two rows below it, which is inside the arrow and
  // therefore white.
  EXPECT_EQ(At(frame, 0, 0), pc::kPalette[15]);
}

TEST_F(Pointer, HiddenPointerLeavesThePictureAsThePageIs) {
  CallMouseDriver(2);
  pc::Frame frame = Render();
  // All 64,000 pixels must still have the page's colour.
  EXPECT_EQ(
      std::count(frame.pixels.begin(), frame.pixels.end(), pc::kPalette[2]),
      320 * 200);
}

TEST_F(Display, ATextPointerMasksTheCellUnderIt) {
  pc::SetTextColour(7, 0);
  pc::WriteText("AB");
  // Function 0Ah sets the text pointer's two masks. The cell is first ANDed with FFFFh, which
  // keeps it, then XORed with FF00h, which inverts the attribute in the high byte and leaves the
  // character alone.
  CallMouseDriver(0x0A, 0, 0xFFFF, 0xFF00);
  CallMouseDriver(1);
  pc::SetMousePosition(8, 0);  // over the second cell
  pc::Frame frame = Render();
  // Every attribute bit inverted: 07h becomes F8h, dark grey on light grey
  // and blinking; at machine time 0 the character shows.
  bool foundForeground = false;
  for (int row = 0; row < 16; ++row)
    for (int x = 0; x < 8; ++x) {
      std::uint32_t pixel = At(frame, 9 + x, row);
      bool set = pc::kTextFont8x16['B'][row] & (0x80 >> x);
      EXPECT_EQ(pixel, set ? pc::kPalette[8] : pc::kPalette[7]);
      // Makes sure that the glyph had dots at all; with an empty one the loop would have compared
      // nothing but background.
      foundForeground |= set;
    }
  EXPECT_TRUE(foundForeground);
  EXPECT_EQ(At(frame, 0, 0), pc::kPalette[0]);  // the first cell unchanged
}

}  // namespace
