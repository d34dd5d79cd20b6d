/*
 * Follows the font from glyph art through the font file into glyphTable and on to the screen. The
 * Text tests write glyphs straight into the table and compare the drawn page with text art, so
 * they need no file. The ShippedFont and GlyphArt tests check the conversion and the 30-character
 * records it makes. The FontFile tests run LoadFont under a scripted host, with a temporary drive
 * per run, and look at how the run ended, the text screen, the table and the files left behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "gfx/glyph_art.h"
#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "support/dos_sandbox.h"
#include "support/golden.h"
#include "support/machine.h"
#include "support/picture.h"

using support::FilledPicture;
using support::PageMatches;
using support::PaintRows;
using support::Picture;

namespace {

constexpr int kBackground = 3;

// Binary mode keeps line ends as they are, so files compare byte for byte. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts a glyph into glyphTable from six rows of five: '#' is 1, a digit is
// that value, anything else 0.
void SetGlyph(unsigned char code,
              std::initializer_list<std::string_view> rows) {
  // glyphTable is indexed by code, column and row, in that order, with columns and rows counted
  // from 1. Each line must hold at least five characters, as string_view does not check its index.
  int row = 1;
  for (std::string_view line : rows) {
    for (int col = 1; col <= 5; ++col) {
      const char c = line[col - 1];
      glyphTable[code][col][row] = c == '#'                 ? 1
                                   : (c >= '0' && c <= '9') ? c - '0'
                                                            : 0;
    }
    ++row;
  }
}

class Text : public ::testing::Test {
 protected:
  // The glyphs are set anew for each test, since the table is global and other tests load fonts
  // into it.
  void SetUp() override {
    support::FreshMachine();
    SetPages(0, 0);
    FillBox(0, 0, 319, 199, kBackground);
    SetGlyph('A', {"#####", "#...#", "#...#", "#...#", "#...#", "#####"});
    SetGlyph('B', {"#....", ".#...", "..#..", "...#.", "....#", "#...#"});
    // Values other than 1 are kept in the table but never drawn.
    SetGlyph('C', {"#2345", "67890", ".....", ".....", ".....", "....#"});
  }
};

TEST_F(Text, DrawTextSetsOnlyTheGlyphPixelsSixColumnsApart) {
  struct Case {
    const char* name;
    std::string text;
    std::initializer_list<std::string_view> art;
  };
  // Codes 0 and 0x80 draw nothing yet still take up a cell, so the A between them starts at column
  // 6. That string needs its explicit length because it begins with a NUL.
  const Case cases[] = {
      {"two_glyphs",
       "AB",
       // Columns x + 5 and x + 11 are the gaps after each glyph.
       {"ccccc.c.....", "c...c..c....", "c...c...c...", "c...c....c..",
        "c...c.....c.", "ccccc.c...c."}},
      {"empty", "", {}},
      {"code_zero_and_high_codes",
       std::string("\0A\x80", 3),
       {"......ccccc", "......c...c", "......c...c", "......c...c",
        "......c...c", "......ccccc"}},
      {"values_other_than_one",
       "C",
       {"c....", ".....", ".....", ".....", ".....", "....c"}},
  };
  for (const Case& c : cases) {
    FillBox(0, 0, 319, 199, kBackground);
    DrawText(40, 60, c.text, 12);
    Picture expected = FilledPicture(kBackground);
    PaintRows(expected, 40, 60, c.art);
    EXPECT_TRUE(PageMatches(0, expected)) << std::string("text_") + c.name;
  }
}

// A glyph pixel becomes a raised box of 6 by 6 on a pitch of 5, so neighbours share a line and the
// box drawn later wins it. Two boxes therefore span 11 pixels. Drawing has to run left to right
// and top to bottom for the light edges to cover the black ones.
TEST_F(Text, BigTextBoxesOverlapInDrawingOrder) {
  struct Case {
    const char* name;
    std::initializer_list<std::string_view> glyph;
    std::initializer_list<std::string_view> art;
  };
  const Case cases[] = {
      // The second box's light left edge lies over the first box's black
      // right edge on column x + 5.
      {"across",
       {"##...", ".....", ".....", ".....", ".....", "....."},
       {"77777777770", "7fff87fff80", "7f7787f7780", "7f7787f7780",
        "78888788880", "00000000000"}},
      {"down",
       {"#....", "#....", ".....", ".....", ".....", "....."},
       {"777770", "7fff80", "7f7780", "7f7780", "788880", "777770", "7fff80",
        "7f7780", "7f7780", "788880", "000000"}},
  };
  for (const Case& c : cases) {
    FillBox(0, 0, 319, 199, kBackground);
    SetGlyph('D', c.glyph);
    DrawBigText(100, 50, 5, "D", 7);
    Picture expected = FilledPicture(kBackground);
    PaintRows(expected, 100, 50, c.art);
    EXPECT_TRUE(PageMatches(0, expected)) << std::string("big_") + c.name;
  }
}

TEST_F(Text, BigTextCharactersStandThirtyPixelsApart) {
  // Marks the first and last of the 5 by 6 glyph pixels. At pitch 5 the last one lies 4 * 5 = 20
  // to the right and 5 * 5 = 25 down, hence x + 20 and row 63. A character is five columns and a
  // gap, 6 * 5 = 30 pixels, which puts the second at 101.
  SetGlyph('E', {"#....", ".....", ".....", ".....", ".....", "....#"});
  DrawBigText(71, 38, 5, "EE", 2);
  Picture expected = FilledPicture(kBackground);
  for (int x : {71, 101}) {
    PaintRows(expected, x, 38,
              {"777770", "7fff80", "7f2780", "7f7780", "788880", "000000"});
    PaintRows(expected, x + 20, 63,
              {"777770", "7fff80", "7f2780", "7f7780", "788880", "000000"});
  }
  EXPECT_TRUE(PageMatches(0, expected)) << "big_spacing";
}

// The shipped font is data made from glyph art; the two must not drift.
TEST(ShippedFont, IsTheGlyphArtConverted) {
  const std::string art =
      ReadWholeFile(MORLEX_SOURCE_DIR "/data/font/glyphs.txt");
  // Stops when the art could not be read, which would otherwise turn up as an empty source.
  ASSERT_FALSE(art.empty());
  std::string converted;
  ASSERT_EQ(ConvertGlyphArt(art, converted), "");
  EXPECT_EQ(ReadWholeFile(MORLEX_SOURCE_DIR "/data/MORLEX.FNT"), converted)
      << "run: build/tools/make_font data/font/glyphs.txt data/MORLEX.FNT";
}

TEST(ShippedFont, HasADistinctGlyphForEveryCharacterTheGameDraws) {
  const std::string font = ReadWholeFile(MORLEX_SOURCE_DIR "/data/MORLEX.FNT");
  // Has to come before the loop: substr throws when a record starts beyond the end of a short
  // file.
  ASSERT_EQ(font.size(), std::size_t{kFontRecords} * kFontRecordBytes);
  ASSERT_EQ(font.find_first_not_of("01"), std::string::npos);
  const std::string blank(kFontRecordBytes, '0');
  std::set<std::string> seen;
  for (int code = 1; code <= kFontRecords; ++code) {
    // Records start with code 1 at offset 0, so code 2 is at 30.
    const std::string glyph =
        font.substr(std::size_t(code - 1) * kFontRecordBytes, kFontRecordBytes);
    // The printable characters without the space, plus the three arrow codes used in the chart
    // below. The other records, the space included, must be blank.
    const bool drawn =
        (code >= 33 && code <= 126) || code == 24 || code == 25 || code == 27;
    if (!drawn) {
      EXPECT_EQ(glyph, blank) << "code " << code;
      continue;
    }
    EXPECT_NE(glyph, blank) << "code " << code;
    // insert reports false when the same pixels were already seen, which exposes two characters
    // that look alike.
    EXPECT_TRUE(seen.insert(glyph).second)
        << "code " << code << " looks like another character";
  }
}

TEST(GlyphArt, BadSourcesNameTheirLine) {
  struct Case {
    const char* source;
    const char* error;
  };
  // Lines count from 1, and comments and blank lines count too. A glyph cut short is reported at
  // the last line if the source ends there, but at the next character code if another glyph
  // follows. The twenty-digit code must be reported as out of range and not wrap around into a
  // valid one.
  const Case cases[] = {
      {"65 A\n#####\n", "line 2: the last glyph has too few rows"},
      {"; art\n\n#####\n", "line 3: pixel row outside a glyph"},
      {"0 nul\n", "line 1: character code outside 1..127"},
      {"128\n", "line 1: character code outside 1..127"},
      {"99999999999999999999\n", "line 1: character code outside 1..127"},
      {"65 A\n##.#\n", "line 2: a row is five '#' or '.' characters"},
      {"65 A\n##x##\n", "line 2: a row is five '#' or '.' characters"},
      {"65\n.....\n.....\n.....\n.....\n.....\n.....\n65\n",
       "line 8: character code given twice"},
      {"65\n.....\n66\n", "line 3: the glyph before has too few rows"},
  };
  for (const Case& c : cases) {
    std::string font;
    EXPECT_EQ(ConvertGlyphArt(c.source, font), c.error) << c.source;
  }
  // Carriage returns and the label after the code are ignored. Code 2 fills characters 30 to 59,
  // first row first, so its two marks land at both ends of that record and the rest of the font
  // stays 0.
  std::string font;
  ASSERT_EQ(ConvertGlyphArt("2 x\r\n#....\r\n.....\r\n.....\r\n.....\r\n"
                            ".....\r\n....#\r\n",
                            font),
            "");
  EXPECT_EQ(font.substr(30, 30), "100000000000000000000000000001");
  EXPECT_EQ(font.find('1', 60), std::string::npos);
  EXPECT_EQ(font.find('1'), 30u);
}

constexpr const char* kMissing = " Fatal Error: Couldn't find file MORLEX.FNT";

// Each case on a fresh machine with a drive of its own, the font directory
// C:\GAMES.
struct FontDrive {
  FontDrive() {
    support::FreshMachine();
    drive.emplace();
    drive->MakeDirectory("games");
    dataPath = "C:\\GAMES\\";
  }
  // Optional so that the constructor can build the sandbox after FreshMachine; a plain member
  // would be built before the constructor's body runs.
  std::optional<support::DosSandbox> drive;
};

// Tells apart the three ways LoadFont can end here: returning, ending the program, or asking for
// input when the script has none left.
support::RunEnd LoadScripted(std::string_view script) {
  return support::RunScripted(script, LoadFont);
}

// Reads row by row, the order of a record in the file, so the result compares directly with 30
// characters of file contents.
std::string LoadedGlyph(int code) {
  std::string pixels;
  for (int row = 1; row <= 6; ++row)
    for (int col = 1; col <= 5; ++col)
      pixels += static_cast<char>('0' + glyphTable[code][col][row]);
  return pixels;
}

TEST(FontFile, MissingOrEmptyFontEndsAfterAKeyAndLeavesNoFile) {
  struct Case {
    const char* what;
    // No value means that no file is written; an empty string writes a file of length zero.
    std::optional<std::string> contents;
    bool readOnly;
  };
  const Case cases[] = {
      {"missing", std::nullopt, false},
      {"empty", "", false},
      {"missing from a read-only directory", std::nullopt, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The first run has a block of its own so that its drive is gone before the second run sets
      // up another.
      FontDrive games;
      if (c.contents) games.drive->Write("games/MORLEX.FNT", *c.contents);
      // Without a key the program waits on.
      EXPECT_EQ(LoadScripted(""), support::RunEnd::ScriptEnded);
      EXPECT_EQ(support::TextRow(0), kMissing);
    }
    FontDrive games;
    const auto& drive = games.drive;
    if (c.contents) drive->Write("games/MORLEX.FNT", *c.contents);
    if (c.readOnly) drive->MakeReadOnly("games");
    EXPECT_EQ(LoadScripted("key x\n"), support::RunEnd::ProgramEnded);
    EXPECT_EQ(support::TextRow(0), kMissing);
    EXPECT_EQ(support::TextRow(1), "");
    // Holds for the empty case as well: the zero-length file written above must have been removed.
    EXPECT_EQ(drive->List("games"), std::vector<std::string>{});
    EXPECT_EQ(pc::OpenFile("C:\\GAMES\\MORLEX.FNT", pc::FileMode::Input), 0);
    // Nor a copy in the player's own directory.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(drive->Root()))
      EXPECT_NE(entry.path().filename(), "MORLEX.FNT") << entry.path();
    EXPECT_EQ(pc::OpenFileCount(), 0);
  }
}

TEST(FontFile, RecordsBecomeGlyphsWhateverTheFileHolds) {
  // A diagonal: a 1 at every sixth character is one row down and one column right, from (1, 1) to
  // (5, 5), with row 6 blank.
  const std::string slash = "100000100000100000100000100000";
  struct Case {
    const char* what;
    std::string contents;
    std::string glyph1, glyph2, glyph127;
  };
  const std::string blank(30, '0');
  const std::string full(30, '1');
  // The loader takes 30 characters per glyph whatever they are. Digits keep their value and others
  // become 0, so 1x2 9-1 and its two line-end characters load as 102090100. A short record is
  // filled up with 0, and records beyond code 127 are ignored. Line ends are not skipped: they
  // shift the second slash by two places.
  const Case cases[] = {
      {"one record", slash, slash, blank, blank},
      {"a short record", "11111", "111110000000000000000000000000", blank,
       blank},
      {"other characters", "1x2 9-1\n\r" + std::string(21, '1') + full,
       "102090100" + std::string(21, '1'), full, blank},
      {"more records than codes", std::string(200 * 30, '1'), full, full, full},
      {"lines of text", slash + "\r\n" + slash + "\r\n", slash,
       "\r\n" + slash.substr(0, 28), blank},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FontDrive games;
    const auto& drive = games.drive;
    drive->Write("games/MORLEX.FNT", c.contents);
    ASSERT_EQ(LoadScripted(""), support::RunEnd::Returned);
    EXPECT_EQ(support::TextRow(0), " Loading Font...[OK]");
    EXPECT_EQ(LoadedGlyph(1), c.glyph1);
    std::string glyph2 = c.glyph2;
    // Turns the expected text into what the table should hold, so the carriage return and line
    // feed in the last case become 00.
    for (char& ch : glyph2) ch = ch >= '0' && ch <= '9' ? ch : '0';
    EXPECT_EQ(LoadedGlyph(2), glyph2);
    EXPECT_EQ(LoadedGlyph(127), c.glyph127);
    EXPECT_EQ(LoadedGlyph(0), blank) << "code 0 is never loaded";
    EXPECT_EQ(drive->Read("games/MORLEX.FNT"), c.contents) << "left as it was";
    EXPECT_EQ(pc::OpenFileCount(), 0);
  }
}

TEST(FontFile, LoadingPausesHalfASecondAfterItsLine) {
  FontDrive games;
  games.drive->Write("games/MORLEX.FNT", std::string(30, '1'));
  const double before = host::headless::CurrentTimeOfDay();
  ASSERT_EQ(LoadScripted(""), support::RunEnd::Returned);
  EXPECT_GE(host::headless::CurrentTimeOfDay() - before, 0.5);
  // The pause passes on the machine's clock, not in real time. The upper bound leaves room for
  // small clock waits but not for a second pause.
  EXPECT_LT(host::headless::CurrentTimeOfDay() - before, 0.6);
}

TEST(FontFile, ShippedFontLoadsFromAReadOnlyDirectory) {
  FontDrive games;
  games.drive->Write("games/MORLEX.FNT",
                     ReadWholeFile(MORLEX_SOURCE_DIR "/data/MORLEX.FNT"));
  // Last, because the font has to be written into the directory first.
  games.drive->MakeReadOnly("games");
  ASSERT_EQ(LoadScripted(""), support::RunEnd::Returned);
  EXPECT_EQ(support::TextRow(0), " Loading Font...[OK]");
  // The title word stands exactly where the title screen expects it.
  SetPages(0, 0);
  FillBox(0, 0, 319, 199, kBackground);
  DrawBigText(71, 38, 5, "MORLEX", 7);
  const support::Picture page = support::PageCopy(0);
  // Starts inside out, so the first pixel that is not background sets all four bounds.
  int left = 320, right = -1, top = 200, bottom = -1;
  for (int y = 0; y < pc::kScreenHeight; ++y)
    for (int x = 0; x < pc::kScreenWidth; ++x)
      if (page[y * pc::kScreenWidth + x] != kBackground) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  EXPECT_EQ(left, 71);
  // The sixth letter starts at 71 + 5 * 30 = 221, its fifth column at 241, and that box ends at
  // 241 + 5 = 246. In the same way the bottom is 38 + 25 + 5 = 68.
  EXPECT_EQ(right, 246);
  EXPECT_EQ(top, 38);
  EXPECT_EQ(bottom, 68);

  // Every character the game draws, on a panel as the dialogs show text.
  DrawRaisedBox(10, 80, 309, 189, 0);
  std::string arrows = {'\x18', ' ', '\x19', ' ', '\x1b'};
  const std::string lines[] = {" !\"#$%&'()*+,-./0123456789:;<=>?@",
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`",
                               "abcdefghijklmnopqrstuvwxyz{|}~ " + arrows,
                               "YOU WON! Your time: 123 seconds.",
                               "The quick brown fox jumps over the lazy dog."};
  float y = 90;
  for (const std::string& line : lines) {
    DrawText(19, y - 1, line, 1);
    // Goes over the copy in colour 1, which is one pixel up and to the left and acts as an edge;
    // in the other order the edge would cover the letters.
    DrawText(20, y, line, 9);
    y += 12;
  }
  DrawText(20, y + 6, "Mines: 80   Time: 0   Flags 7", 7);
  EXPECT_TRUE(support::MatchesGolden(support::PageCopy(0), "font_chart"));
}

}  // namespace
