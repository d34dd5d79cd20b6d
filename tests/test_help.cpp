/*
 * Draws the help page from different versions of its text file and compares the picture with
 * stored golden images. Each test puts a file on the scratch drive, or leaves it out, and calls
 * Show, which runs ShowHelp under a script and returns the page as it stood before the closing
 * click. The table covers line ends, missing and odd contents and text that overruns the page. The
 * last test checks that the shipped text keeps within the page's limits.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "support/golden.h"
#include "support/machine.h"
#include "support/scores_test.h"
#include "ui/help.h"

namespace {

namespace headless = host::headless;
using support::MatchesGolden;

constexpr char kHelpFile[] = "games/morlex/MORLEX.DSC";

std::string ShippedHelpText() {
  // Binary mode keeps the CR LF pairs as they are on every host. A file that cannot be opened
  // gives an empty string.
  std::ifstream in(std::string(MORLEX_SOURCE_DIR) + "/data/MORLEX.DSC",
                   std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Help : public support::ScoresTest {
 protected:
  // The page as it waits for OK.
  support::Picture Show() {
    // The snap is taken at the page's first wait for input, when drawing is done. The click then
    // lands on OK, so ShowHelp returns; otherwise the script would run out and the run would not
    // count as returned.
    const auto end =
        support::RunScripted("snap help\nclick 280 168\n", ShowHelp);
    EXPECT_EQ(end, support::RunEnd::Returned);
    EXPECT_EQ(pc::OpenFileCount(), 0);
    return headless::SnapshotNamed("help").page;
  }
};

struct HelpCase {
  const char* what;
  // No value means that there is no file at all, which is a different case from an empty one.
  std::optional<std::string> file;
  const char* golden;
};
// GoogleTest finds this by name and uses it to describe the parameter in failure messages.
void PrintTo(const HelpCase& c, std::ostream* out) { *out << c.what; }

class HelpFiles : public Help,
                  public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpFiles, EachLineOfTheFileIsOneLineOfThePage) {
  const HelpCase& c = GetParam();
  if (c.file) drive->Write(kHelpFile, *c.file);
  EXPECT_TRUE(MatchesGolden(Show(), c.golden));
  // Showing the page must leave the file as it was, byte for byte.
  if (c.file)
    EXPECT_EQ(drive->Read(kHelpFile), *c.file);
  else
    EXPECT_FALSE(drive->Exists(kHelpFile)) << "looking does not create it";
}

std::vector<std::string> Numbered(int count) {
  std::vector<std::string> lines;
  for (int n = 1; n <= count; ++n)
    lines.push_back("Line " + std::to_string(n) + " of the help text");
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, const char* end) {
  std::string text;
  for (const std::string& line : lines) text += line + end;
  return text;
}

std::vector<std::string> WithLongFourteenth() {
  std::vector<std::string> lines = Numbered(16);
  lines[13] = std::string(1000, 'W');
  return lines;
}

// Cases that share a golden name must give the same picture, whatever their line ends. The literal
// with \xFF is split before the B because a hex escape takes in every hex digit that follows, and
// its length of 8 is given because it contains a NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, HelpFiles,
    ::testing::Values(
        HelpCase{"one line without an end", "Hello", "help_hello"},
        HelpCase{"last line ended: no extra line", "A\r\nB\r\n", "help_a_b"},
        HelpCase{"Unix line ends", "A\nB\n", "help_a_b"},
        HelpCase{"lone carriage returns", "A\rB", "help_a_b"},
        HelpCase{"empty line keeps its place", "A\r\n\r\nC", "help_a_gap_c"},
        HelpCase{"only a line end", "\r\n", "help_without_text"},
        // Lines 17 on lie at or below the bottom edge.
        HelpCase{"twenty lines", Joined(Numbered(20), "\r\n"),
                 "help_twenty_lines"},
        HelpCase{"a long line runs off the edge and over OK",
                 Joined(WithLongFourteenth(), "\r\n"), "help_long_line"},
        // The font has no glyphs beyond 127, and code 0 is blank: the line
        // shows as "A  B C".
        HelpCase{"bytes 128 to 255 and NUL draw nothing",
                 std::string("A\x80\xFF"
                             "B\0C\r\n",
                             8),
                 "help_undrawable_bytes"},
        HelpCase{"empty file", "", "help_without_text"},
        HelpCase{"missing file", std::nullopt, "help_without_text"}));

TEST_F(Help, BlankGlyphStandsInForUndrawableBytes) {
  // Glyph columns and rows count from 1. A cell holding 1 in the blank would make undrawable bytes
  // visible and spoil the goldens that rely on it.
  for (int col = 1; col <= 5; ++col)
    for (int row = 1; row <= 6; ++row) ASSERT_NE(glyphTable[0x20][col][row], 1);
}

TEST_F(Help, HelpDirectoryInPlaceOfTheFileShowsThePageWithoutText) {
  // The name exists but cannot be read as a file, and the page has to come out the same as when it
  // is missing.
  drive->MakeDirectory(kHelpFile);
  EXPECT_TRUE(MatchesGolden(Show(), "help_without_text"));
}

// Splits at CR LF only, so a lone CR or LF stays inside its line and fails the check for printable
// characters. A final CR LF adds no empty line: "A\r\nB\r\n" gives two.
std::vector<std::string> SplitDosLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The shipped text fits the page: 16 lines of at most 50 characters, at
// most 40 on the lines that reach the OK button's rows, printable ASCII
// only, every line ended the DOS way.
TEST_F(Help, ShippedTextFitsThePage) {
  const std::string text = ShippedHelpText();
  // Must stop the test here: on an empty string size() - 2 wraps round and substr would throw.
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  const std::vector<std::string> lines = SplitDosLines(text);
  EXPECT_LE(lines.size(), 16u);
  for (std::size_t n = 1; n <= lines.size(); ++n) {
    const std::string& line = lines[n - 1];
    EXPECT_LE(line.size(), n >= 13 && n <= 15 ? 40u : 50u) << "line " << n;
    for (const char c : line)
      EXPECT_TRUE(c >= 32 && c < 127) << "line " << n << ": " << int{c};
  }
  drive->Write(kHelpFile, text);
  EXPECT_TRUE(MatchesGolden(Show(), "help"));
}

}  // namespace
