/*
 * Runs the high-score page and the help page with a scripted mouse and compares what they draw
 * with stored pictures. The list tests write a file, take a picture while the page waits for OK,
 * and mostly check afterwards that the file is unchanged, since the page may create a missing file
 * but not alter one that has content. The later tests run both pages through the same cases for
 * the OK button: which presses count, how long the press shows and what is heard.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "support/golden.h"
#include "support/machine.h"
#include "support/scores_test.h"
#include "support/screen.h"
#include "ui/help.h"
#include "ui/high_scores.h"

namespace {

namespace headless = host::headless;
using support::EmptyFile;
using support::MatchesGolden;
using support::Record;
using support::ShowsText;
using support::WithRecord;

// The picture is taken before the click, so it shows OK not yet pressed; without the click the
// page would not return.
constexpr char kSnapAndOk[] = "snap list\nclick 280 168\n";

class HighScoreScreen : public support::ScoresTest {
 protected:
  // The screen as it waits for OK.
  support::Picture Show() {
    const auto end = support::RunScripted(kSnapAndOk, ShowHighScores);
    EXPECT_EQ(end, support::RunEnd::Returned);
    EXPECT_EQ(pc::OpenFileCount(), 0);
    return headless::SnapshotNamed("list").page;
  }
};

// Show has to run first, as the file that is then compared exists only because the page made it.
TEST_F(HighScoreScreen, WithoutAFileItCreatesOneAndHasNoList) {
  EXPECT_TRUE(MatchesGolden(Show(), "high_scores_empty"));
  EXPECT_EQ(ScoreBytes(), EmptyFile());
}

TEST_F(HighScoreScreen, ListsFromTheHighestMineCountDown) {
  // Record 1 comes first in the file but last on the page, and the empty records between the two
  // take up no line.
  std::string file = WithRecord(EmptyFile(), 1, Record(5, "ZOE", 754));
  file = WithRecord(file, 16, Record(80, "Nameless Person", 65));
  WriteScores(file);
  // 80, Nameless Person, 01:05 on the first line; 5, ZOE, 12:34 on the
  // second.
  EXPECT_TRUE(MatchesGolden(Show(), "high_scores_two"));
  EXPECT_EQ(ScoreBytes(), file) << "the screen only reads";
}

TEST_F(HighScoreScreen, ListsTwelveRecordsAtMost) {
  std::string file = EmptyFile();
  // Record n has 5 * n mines and a time of n seconds, so each line of the picture tells which
  // record it came from.
  for (int n = 14; n >= 1; --n)
    file = WithRecord(file, n, Record(5 * n, "P" + std::to_string(n), n));
  WriteScores(file);
  // 70 mines (P14, 00:14) down to 15 mines (P3, 00:03); 10 and 5 are left
  // out.
  EXPECT_TRUE(MatchesGolden(Show(), "high_scores_full"));
}

struct TimeCase {
  std::int64_t seconds;
  const char* shown;
};
void PrintTo(const TimeCase& c, std::ostream* out) { *out << c.seconds; }

class HighScoreTimes : public HighScoreScreen,
                       public ::testing::WithParamInterface<TimeCase> {};

TEST_P(HighScoreTimes, TimeIsMinutesColonSeconds) {
  const TimeCase& c = GetParam();
  // This is the only record with a time, so it takes the first line of the list wherever it lies
  // in the file.
  WriteScores(WithRecord(EmptyFile(), 60, Record(300, "T", c.seconds)));
  EXPECT_TRUE(ShowsText(Show(), 200, 55, c.shown, 7, 0));
}

// Minutes are rounded down and the seconds stay from 0 to 59, also below zero: -5 is minute -1 and
// second 55, as -60 + 55 = -5. Two digits are the least width, not a limit, so 6000 gives 100:00.
// The last two cases are the ends of the signed 32-bit range.
INSTANTIATE_TEST_SUITE_P(
    Table, HighScoreTimes,
    ::testing::Values(TimeCase{1, "00:01"}, TimeCase{5, "00:05"},
                      TimeCase{59, "00:59"}, TimeCase{60, "01:00"},
                      TimeCase{65, "01:05"}, TimeCase{754, "12:34"},
                      TimeCase{3599, "59:59"}, TimeCase{6000, "100:00"},
                      TimeCase{86400, "1440:00"},
                      // Damaged records are listed as they stand.
                      TimeCase{-5, "-1:55"},
                      TimeCase{2147483647, "35791394:07"},
                      TimeCase{-2147483647 - 1, "-35791395:52"}));

TEST_F(HighScoreScreen, DamagedRecordsAreListedAsTheyStand) {
  // The record lies in the place for 80 mines but says 99; the page shows the stored number and
  // does not work it out from the position.
  std::string file =
      WithRecord(EmptyFile(), 16, Record(99, "lower\x01\xC8", 30));
  // With every bit set, the mine count and the time both read as -1, and -1 second is minute -1
  // and second 59.
  file = WithRecord(file, 2, std::string(21, '\xFF'));
  WriteScores(file);
  // 99, "lower" and the glyph of code 1, 00:30; then -1, no name (no glyphs
  // beyond 127), -1:59.
  EXPECT_TRUE(MatchesGolden(Show(), "high_scores_damaged"));
  EXPECT_EQ(ScoreBytes(), file);
}

TEST_F(HighScoreScreen, ShortFileListsWhatItHoldsAndStaysShort) {
  // 50 bytes are two whole records (42) and 8 bytes of a third. Unlike a win, the page does not
  // fill the file up.
  const std::string file =
      WithRecord(EmptyFile(), 2, Record(10, "TWO", 20)).substr(0, 50);
  WriteScores(file);
  EXPECT_TRUE(MatchesGolden(Show(), "high_scores_short_file"));
  EXPECT_EQ(ScoreBytes(), file);
}

TEST_F(HighScoreScreen, RandomFileIsListedAndLeftAlone) {
  const std::string file = support::RandomBytes(1260, 7);
  WriteScores(file);
  // No picture is compared; Show itself checks that the page returns and closes the file, whatever
  // the bytes are.
  Show();
  EXPECT_EQ(ScoreBytes(), file);
}

TEST_F(HighScoreScreen, DirectoryInPlaceOfTheFileShowsNoListAndTheFault) {
  drive->MakeDirectory(support::kScoreFile);
  const support::Picture shown = Show();
  EXPECT_TRUE(MatchesGolden(shown, "high_scores_fault"));
  // The message leaves the page's bevel alone.
  EXPECT_EQ(shown[197 * pc::kScreenWidth + 100], 7);
}

// The OK button of the two full-screen pages.
struct PageCase {
  const char* name;
  std::function<void()> show;
  const char* pressed;  // the golden picture with OK pressed
};
void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

class FullPageOk : public support::ScoresTest,
                   public ::testing::WithParamInterface<PageCase> {};

TEST_P(FullPageOk, OnlyALeftButtonOnOkCountsAndItReturnsOnRelease) {
  // Each event comes after a step that changes nothing, so that the mouse
  // wait reports it.
  std::string script;
  // Only the last press counts, though it began off OK: what matters is that the left button is
  // down while the mouse is on OK, not where it went down. The outline at x = 260 is not part of
  // the button.
  for (const char* event :
       {"move 100 96", "press left", "release",    // left click off OK
        "move 280 168", "press right", "release",  // right click on OK
        "move 260 168", "press left", "release",   // on OK's outline
        "move 100 96", "press left",
        "move 280 168"})  // dragged onto OK with the button held
    script += std::string("wait 0\n") + event + "\n";
  script += "snap pressed\nwait 2\nrelease\n";
  const std::int64_t start = host::NowMicros();
  const auto end = support::RunScripted(script, GetParam().show);
  EXPECT_EQ(end, support::RunEnd::Returned);
  EXPECT_TRUE(headless::ScriptFinished()) << "returns only on the release";
  // The half second for which a press is shown, plus the two seconds that the script holds the
  // button.
  EXPECT_GE(host::NowMicros() - start, 2'500'000);

  EXPECT_TRUE(MatchesGolden(headless::SnapshotNamed("pressed").page,
                            GetParam().pressed));
  EXPECT_TRUE(MatchesGolden(support::PageCopy(0), GetParam().pressed))
      << "the button stays pressed";
}

TEST_P(FullPageOk, PressShowsHalfASecondAtLeast) {
  // The release follows the press at once, so the time measured is the page's own pause and not
  // the player's.
  const auto end = support::RunScripted(
      "move 280 168\nsnap down\npress left\nrelease\n", GetParam().show);
  EXPECT_EQ(end, support::RunEnd::Returned);
  const double seconds =
      static_cast<double>(host::NowMicros() -
                          headless::SnapshotNamed("down").atMicros) /
      1e6;
  // The margin works both ways, so a pause that is clearly too long fails as well.
  EXPECT_NEAR(seconds, 0.5, 0.02);
}

class FullPageSound : public support::SoundScoresTest,
                      public ::testing::WithParamInterface<PageCase> {};

TEST_P(FullPageSound, OkClicks) {
  // A left click off OK first: it plays nothing.
  const std::string script =
      "wait 0\nmove 100 96\nwait 0\npress left\nwait 0\nrelease\n"
      "wait 0\nmove 280 168\nwait 0\npress left\nwait 0\nrelease\n";
  EXPECT_EQ(support::RunScripted(script, GetParam().show),
            support::RunEnd::Returned);
  // Two left presses but one sound: the effect belongs to OK, not to the mouse button.
  EXPECT_TRUE(HeardEffects({"click.mrx"}));
}

// Neither page has content in these tests, so the expected pictures are help without its text and
// scores without a list.
const PageCase kPages[] = {
    {"help", ShowHelp, "help_without_text_ok_pressed"},
    {"scores", ShowHighScores, "high_scores_empty_ok_pressed"}};

INSTANTIATE_TEST_SUITE_P(Pages, FullPageSound, ::testing::ValuesIn(kPages));

INSTANTIATE_TEST_SUITE_P(Pages, FullPageOk, ::testing::ValuesIn(kPages));

}  // namespace
