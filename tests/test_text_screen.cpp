/*
 * Writes text through the console calls of pc and reads the result back, first from the 80 x 25
 * character cells and then, with the graphics mode on, from the pixels of a page. Every test
 * starts on a fresh machine, because cursor, colours and screen contents are shared state that
 * each call builds on. TextRow gives a row without its trailing blanks, ReadTextCell gives one
 * cell with its attribute, and GlyphAt compares a drawn character with the font's own bits.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/devices/devices.h"
#include "platform/devices/fonts.h"
#include "platform/machine.h"
#include "support/machine.h"
#include "support/picture.h"

namespace {

using support::TextRow;

class TextScreen : public ::testing::Test {
 protected:
  void SetUp() override { support::FreshMachine(); }
};

// An attribute is the background times 16 plus the low four bits of the foreground, and a
// foreground from 16 up sets the blink bit 0x80. So 30 on 4 gives 0x80 + 0x40 + 0x0E = 0xCE.
TEST_F(TextScreen, ColourPairsBecomeAttributes) {
  struct Case {
    int foreground, background;
    std::uint8_t attribute;
  };
  // The start-up pairs, and the edges of both ranges.
  const Case cases[] = {
      {14, 1, 0x1E}, {7, 0, 0x07},  {14, 4, 0x4E}, {30, 4, 0xCE},
      {0, 0, 0x00},  {15, 7, 0x7F}, {16, 0, 0x80}, {31, 7, 0xFF},
  };
  for (const Case& c : cases) {
    // Clearing homes the cursor, so each "A" lands in cell 0, 0. It comes before the colour
    // change, so only WriteText can bring in the new attribute.
    pc::ClearScreen();
    pc::SetTextColour(c.foreground, c.background);
    pc::WriteText("A");
    EXPECT_EQ(pc::ReadTextCell(0, 0).attribute, c.attribute)
        << c.foreground << ", " << c.background;
  }
}

TEST_F(TextScreen, TextContinuesAtTheCursorAndNewLineStartsTheNextRow) {
  pc::WriteText("Sound ");
  pc::WriteText("[OK]");
  pc::NewLine();
  pc::NewLine();
  pc::WriteText("x");
  EXPECT_EQ(TextRow(0), "Sound [OK]");
  EXPECT_EQ(TextRow(1), "");
  EXPECT_EQ(TextRow(2), "x");
}

TEST_F(TextScreen, CodePage437BytesAreStoredAsTheyCome) {
  pc::WriteText("\xC9\xCD\xBB\xBA\xC8\xBC\x18\x19\x1B");
  EXPECT_EQ(TextRow(0), "\xC9\xCD\xBB\xBA\xC8\xBC\x18\x19\x1B");
}

// The cursor waits behind column 79 after 80 characters. If it wrapped at once, the NewLine would
// leave row 1 empty and put "b" on row 2.
TEST_F(TextScreen, AFullRowWrapsOnlyWhenMoreTextFollows) {
  pc::WriteText(std::string(80, 'a'));
  pc::NewLine();
  pc::WriteText("b");
  EXPECT_EQ(TextRow(0), std::string(80, 'a'));
  EXPECT_EQ(TextRow(1), "b");

  pc::ClearScreen();
  pc::WriteText(std::string(85, 'c'));
  EXPECT_EQ(TextRow(0), std::string(80, 'c'));
  EXPECT_EQ(TextRow(1), "ccccc");
}

TEST_F(TextScreen, NewLineOnTheLastRowScrollsUp) {
  for (int row = 0; row < pc::kTextRows; ++row) {
    pc::WriteText("line " + std::to_string(row));
    pc::NewLine();
  }
  pc::WriteText("after");
  EXPECT_EQ(TextRow(0), "line 1");
  EXPECT_EQ(TextRow(23), "line 24");
  EXPECT_EQ(TextRow(24), "after");
}

TEST_F(TextScreen, ScrolledInRowTakesTheCurrentColours) {
  pc::SetTextColour(14, 4);
  // 24 new lines reach the last row and the 25th scrolls. A row blanked in the start-up colours
  // would read 0x07 here.
  for (int row = 0; row < pc::kTextRows; ++row) pc::NewLine();
  EXPECT_EQ(pc::ReadTextCell(24, 79).attribute, 0x4E);
  EXPECT_EQ(pc::ReadTextCell(24, 79).character, ' ');
}

TEST_F(TextScreen, ClearScreenFillsBlanksInTheCurrentColoursAndHomesTheCursor) {
  pc::WriteText("old text");
  // Leaves the cursor on row 1, so that "new" on row 0 proves that clearing moved it.
  pc::NewLine();
  pc::SetTextColour(14, 1);
  pc::ClearScreen();
  for (auto [row, column] : {std::pair{0, 0}, {12, 40}, {24, 79}}) {
    EXPECT_EQ(pc::ReadTextCell(row, column).character, ' ');
    EXPECT_EQ(pc::ReadTextCell(row, column).attribute, 0x1E);
  }
  pc::WriteText("new");
  EXPECT_EQ(TextRow(0), "new");
}

TEST_F(TextScreen, StartsBlankInLightGreyOnBlack) {
  EXPECT_EQ(TextRow(0), "");
  EXPECT_EQ(pc::ReadTextCell(0, 0).attribute, 0x07);
  // Cells just outside the screen read as blanks, so a caller may probe past the edge.
  EXPECT_EQ(pc::ReadTextCell(-1, 0).character, ' ');
  EXPECT_EQ(pc::ReadTextCell(0, 80).character, ' ');
}

class GraphicsText : public TextScreen {
 protected:
  void SetUp() override {
    // The base class must go first: it makes the fresh machine, which starts in text mode.
    TextScreen::SetUp();
    pc::SetGraphicsMode();
  }
};

// The 8 x 8 glyph of `c` in colour 15 on colour 0, as PixelsAre rows.
std::vector<std::string> GlyphRows(unsigned char c) {
  std::vector<std::string> rows;
  for (int row = 0; row < 8; ++row) {
    // Bit 7 of a font byte is the leftmost pixel, so 0x18 becomes "000ff000"; 'f' is the hex digit
    // of colour 15.
    std::string line;
    for (int column = 0; column < 8; ++column)
      line += (pc::kGraphicsFont8x8[c][row] & (0x80 >> column)) ? 'f' : '0';
    rows.push_back(line);
  }
  return rows;
}

::testing::AssertionResult GlyphAt(int page, int x, int y, unsigned char c) {
  std::vector<std::string> rows = GlyphRows(c);
  return support::PixelsAre(
      page, x, y,
      {rows[0], rows[1], rows[2], rows[3], rows[4], rows[5], rows[6], rows[7]});
}

TEST_F(GraphicsText, LinesDrawWithThe8x8FontInWhiteFromTheTopLeft) {
  pc::SetTextColour(14, 4);  // ignored in the graphics mode
  pc::WriteText(" Bad");
  pc::NewLine();
  pc::WriteText("W");
  // The leading space takes the first 8 pixels, so 'B' starts at x 8 and 'd', the fourth
  // character, at 24.
  EXPECT_TRUE(GlyphAt(0, 8, 0, 'B'));
  EXPECT_TRUE(GlyphAt(0, 24, 0, 'd'));
  EXPECT_TRUE(GlyphAt(0, 0, 8, 'W'));
  EXPECT_TRUE(support::PixelsAre(0, 0, 0, {"00000000"}));
  EXPECT_EQ(TextRow(0), "");  // the text screen is left alone
}

TEST_F(GraphicsText, TextGoesToTheActivePageOnly) {
  pc::SelectPages(1, 0);
  pc::WriteText("A");
  EXPECT_TRUE(GlyphAt(1, 0, 0, 'A'));
  EXPECT_TRUE(support::PageMatches(0, support::FilledPicture(0)));
}

TEST_F(GraphicsText, FortyCharactersFillARow) {
  pc::WriteText(std::string(40, 'x') + "y");
  // 320 / 8 gives 40 columns; the last starts at 39 * 8 = 312.
  EXPECT_TRUE(GlyphAt(0, 312, 0, 'x'));
  EXPECT_TRUE(GlyphAt(0, 0, 8, 'y'));
}

TEST_F(GraphicsText, NewLineOnTheLastRowMovesThePageUpEightRows) {
  std::uint8_t* page = pc::PagePixels(0);
  for (int row = 0; row < 25; ++row) {
    pc::WriteText("A");
    pc::NewLine();
  }
  // Marks the bottom right pixel after the loop's one scroll. The next NewLine must carry it from
  // row 199 to 191, and the pointer taken earlier still sees it because the page moves in place.
  page[199 * 320 + 319] = 9;
  pc::NewLine();
  EXPECT_EQ(page[191 * 320 + 319], 9);
  EXPECT_TRUE(support::PixelsAre(0, 312, 192, {"00000000"}));
  pc::WriteText("Z");
  EXPECT_TRUE(GlyphAt(0, 0, 192, 'Z'));
  // Two scrolls have moved the last "A" from text row 24 to 22, which starts at y 22 * 8 = 176.
  EXPECT_TRUE(GlyphAt(0, 0, 176, 'A'));
}

}  // namespace
