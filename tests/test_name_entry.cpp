/*
 * Runs the on-screen name keyboard with scripted mouse events and checks what comes of it: the
 * stored name, the drawn picture, how long a press shows and which sounds play. A script is text
 * with one event or snapshot per line, and each case builds its own by joining such lines.
 * EnterName returns when OK is pressed, so a script without OK runs out first and the run ends as
 * ScriptEnded. Most tests go through the NameEntry fixture and its Enter, which also stores the
 * name; the sound tests use another fixture and call EnterName directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "scores/high_score_file.h"
#include "support/golden.h"
#include "support/machine.h"
#include "support/scores_test.h"
#include "support/screen.h"
#include "ui/name_entry.h"

namespace {

namespace headless = host::headless;
using support::MatchesGolden;
using support::PictureMatches;

constexpr int kUnder = 3;  // what the keyboard is drawn over
// The point lies inside OK, whose edges the hit table puts at x 196 and 236 and y 132 and 152. The
// newline ends the event, so the text can be joined straight after other steps.
constexpr char kOk[] = "click 216 144\n";
// Stored when OK is pressed on an empty name. It is exactly fifteen characters long, so Padded
// adds nothing to it.
constexpr char kNameless[] = "Nameless Person";

// The step must bring its own newline, or the copies would run together on one line. Zero times
// gives an empty script.
std::string Repeat(const std::string& step, int times) {
  std::string script;
  for (int i = 0; i < times; ++i) script += step;
  return script;
}

class NameEntry : public ::testing::Test {
 protected:
  void SetUp() override { support::FreshScreen({.under = kUnder}); }

  // Runs the keyboard to its end; the winner field as the name is stored.
  std::string Enter(const std::string& script) {
    const auto end =
        support::RunScripted(script, [] { AssignWinner(EnterName()); });
    // If the script ran out before OK, AssignWinner would not be reached and the field below would
    // not hold this run's name.
    EXPECT_EQ(end, support::RunEnd::Returned) << script;
    // The length is given because the field has a fixed width: its trailing blanks are part of the
    // result, and no end mark is relied on.
    return std::string(highScoreRecord.winner, sizeof highScoreRecord.winner);
  }

  // Seconds of machine time from the snapshot to now.
  static double SecondsSince(const std::string& snapshot) {
    return static_cast<double>(host::NowMicros() -
                               headless::SnapshotNamed(snapshot).atMicros) /
           1e6;
  }
  static double SecondsBetween(const std::string& a, const std::string& b) {
    return static_cast<double>(headless::SnapshotNamed(b).atMicros -
                               headless::SnapshotNamed(a).atMicros) /
           1e6;
  }
};

// The name may have at most fifteen characters; the subtraction is unsigned and would wrap for a
// longer one. "AB" gets thirteen blanks.
std::string Padded(const std::string& name) {
  return name + std::string(15 - name.size(), ' ');
}

// One click somewhere, then the letter A, then OK: a click that misses
// leaves "A", one that counts adds to it or, on OK, ends the keyboard early.
struct HitCase {
  const char* what;
  // Coordinates are text because they are pasted into the script, which also lets a case name half
  // positions such as 91.5.
  const char* x;
  const char* y;
  const char* stored;
};
// GoogleTest finds this by the argument's type and shows the label in place of the raw bytes of
// the case.
void PrintTo(const HitCase& c, std::ostream* out) { *out << c.what; }

class NameEntryHits : public NameEntry,
                      public ::testing::WithParamInterface<HitCase> {};

TEST_P(NameEntryHits, ClickTypesOrConfirmsAsTheHitTableSays) {
  const HitCase& c = GetParam();
  // For x 92 and y 85 the first click types B and the second A, giving "BA". When the first click
  // hits OK, the keyboard returns with an empty name, the later clicks go unused and kNameless is
  // stored.
  const std::string script =
      std::string("click ") + c.x + " " + c.y + "\nclick 86 86\n" + kOk;
  EXPECT_EQ(Enter(script), Padded(c.stored)) << c.what;
}

// Keys are 12 wide from x 80: 91.5 is still in the first column and 92 starts the second, while
// 234.5 gives (234.5 - 80) / 12 = 12.9, the thirteenth column, M or Z by row. Row 2 starts at y
// 92. A position exactly on an outer edge misses, so edges are paired with points half or one unit
// inside.
INSTANTIATE_TEST_SUITE_P(
    Table, NameEntryHits,
    ::testing::Values(
        HitCase{"x 91.5 in row 1 is still A", "91.5", "85", "AA"},
        HitCase{"x 92 in row 1 is B", "92", "85", "BA"},
        HitCase{"y 91 is row 1", "100", "91", "BA"},
        HitCase{"y 92 is row 2", "100", "92", "OA"},
        HitCase{"x 234.5 in row 2 is Z", "234.5", "95", "ZA"},
        HitCase{"last column of row 1 is M", "234.5", "81", "MA"},
        HitCase{"block's left edge", "80", "85", "A"},
        HitCase{"block's right edge", "235", "95", "A"},
        HitCase{"block's top edge", "150", "80", "A"},
        HitCase{"block's bottom edge", "150", "103", "A"},
        HitCase{"just inside the bottom edge", "80.5", "102", "NA"},
        HitCase{"space key", "85.5", "110", " A"},
        HitCase{"space key's left edge", "80", "110", "A"},
        HitCase{"space key's right edge", "91", "110", "A"},
        HitCase{"gap below the block", "85", "104", "A"},
        HitCase{"backspace on an empty name", "97", "110", "A"},
        HitCase{"OK's left edge", "196", "142", "A"},
        HitCase{"just inside OK's left edge", "196.5", "142", kNameless},
        HitCase{"just inside OK's right edge", "235.5", "142", kNameless},
        HitCase{"OK's right edge", "236", "142", "A"},
        HitCase{"OK's top edge", "216", "132", "A"},
        HitCase{"just inside OK's top edge", "216", "133", kNameless},
        HitCase{"just inside OK's bottom edge", "216", "151", kNameless},
        HitCase{"OK's bottom edge", "216", "152", "A"},
        HitCase{"name field", "120", "142", "A"}));

struct NameCase {
  const char* what;
  std::string script;
  // The whole fifteen-character field, blanks included, unlike the unpadded text in HitCase.
  std::string stored;
};
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.what; }

class NameEntryNames : public NameEntry,
                       public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameEntryNames, OkStoresTheTypedNamePaddedToFifteen) {
  const NameCase& c = GetParam();
  EXPECT_EQ(Enter(c.script + kOk), c.stored) << c.what;
}

// These points are key centres, 12 apart: Z is the thirteenth key of row 2, at 86 + 12 * 12 = 230.
const std::string kA = "click 86 86\n";
const std::string kB = "click 98 86\n";
const std::string kZ = "click 230 98\n";
const std::string kSpace = "click 86 110\n";
const std::string kBackspace = "click 98 110\n";

// In the cases that expect kNameless, a press wrongly taken as a letter would show up in the
// stored name.
INSTANTIATE_TEST_SUITE_P(
    Table, NameEntryNames,
    ::testing::Values(
        NameCase{"empty name", "", kNameless},
        NameCase{"blanks only are a name", kSpace + kSpace,
                 std::string(15, ' ')},
        NameCase{"trailing blank is kept", kA + kSpace, Padded("A")},
        NameCase{"blank between letters", kA + kSpace + kB, Padded("A B")},
        NameCase{"backspace removes the last letter", kA + kB + kBackspace + kZ,
                 Padded("AZ")},
        NameCase{"backspace back to empty", kA + kBackspace, kNameless},
        NameCase{"backspace on empty does nothing",
                 kBackspace + kBackspace + kB, Padded("B")},
        NameCase{"fifteen letters fill the field", Repeat(kZ, 15),
                 std::string(15, 'Z')},
        NameCase{"sixteenth letter and blank do nothing",
                 Repeat(kA, 15) + kB + kSpace, std::string(15, 'A')},
        NameCase{"backspace still works when full",
                 Repeat(kA, 15) + kBackspace + kB, std::string(14, 'A') + "B"},
        NameCase{"right click does nothing",
                 "move 86 86\npress right\nrelease\n", kNameless},
        NameCase{"both buttons do nothing", "move 86 86\npress both\nrelease\n",
                 kNameless},
        // Every event is followed by a wait for the release, so a press off
        // the keys cannot be dragged onto one.
        NameCase{"press off the keys, then move onto one",
                 "move 150 60\npress left\nmove 86 86\nrelease\n", kNameless},
        NameCase{"moves alone", "move 86 86\nmove 98 110\nmove 216 142\n",
                 kNameless}));

TEST_F(NameEntry, DrawsTheKeyboardOverThePictureAndWaitsForTheRelease) {
  // The left button is still held from the result dialog's OK.
  pc::SetMouseButtons(1);
  // Both the machine's button state and the program's variable must say that the left button is
  // down when EnterName starts.
  mouseButtons = 1;
  highScoreRecord.mines = 80;
  const auto end =
      support::RunScripted("snap held\nrelease\nsnap drawn\n", EnterName);
  EXPECT_EQ(end, support::RunEnd::ScriptEnded);
  // The page still holds the plain fill, so nothing is drawn while the button is down.
  EXPECT_TRUE(PictureMatches(headless::SnapshotNamed("held").page,
                             support::FilledPicture(kUnder)));
  EXPECT_TRUE(
      MatchesGolden(headless::SnapshotNamed("drawn").page, "name_keyboard"));
  EXPECT_EQ(highScoreRecord.mines, 80) << "only the name is written";
}

TEST_F(NameEntry, NameFieldShowsTheNameAndKeysComeBackUp) {
  const std::string script = kA + kB + kZ + "snap typed\n" + kBackspace +
                             "snap erased\n" + kSpace + "snap spaced\n" + kOk;
  Enter(script);
  EXPECT_TRUE(MatchesGolden(headless::SnapshotNamed("typed").page,
                            "name_keyboard_abz"));
  // The field is cleared before the shorter name is drawn.
  const support::Picture erased = headless::SnapshotNamed("erased").page;
  EXPECT_TRUE(MatchesGolden(erased, "name_keyboard_ab"));
  // A blank leaves the field as it was.
  EXPECT_TRUE(PictureMatches(headless::SnapshotNamed("spaced").page, erased));
  // OK stays pressed on return.
  EXPECT_TRUE(
      MatchesGolden(support::PageCopy(0), "name_keyboard_ab_ok_pressed"));
}

// How long a press shows: 0.2 s on a key that acts, nothing on one that does
// not.
struct PressCase {
  const char* what;
  // Steps that bring the name to the needed state before timing starts: one letter for backspace
  // to erase, or fifteen to fill the name.
  std::string before;
  const char* x;
  const char* y;
  double seconds;
};
void PrintTo(const PressCase& c, std::ostream* out) { *out << c.what; }

class NameEntryPresses : public NameEntry,
                         public ::testing::WithParamInterface<PressCase> {};

TEST_P(NameEntryPresses, PressShowsForItsTime) {
  const PressCase& c = GetParam();
  // The second snapshot stands between press and release, so the time measured is what the
  // keyboard spends on the press itself, without the wait for the release.
  const std::string script = c.before + "move " + c.x + " " + c.y +
                             "\nsnap down\npress left\nsnap up\nrelease\n" +
                             kOk;
  Enter(script);
  EXPECT_NEAR(SecondsBetween("down", "up"), c.seconds, 0.02) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameEntryPresses,
    ::testing::Values(
        PressCase{"letter", "", "86", "86", 0.2},
        PressCase{"space", "", "86", "110", 0.2},
        PressCase{"backspace", kA, "98", "110", 0.2},
        PressCase{"backspace on an empty name", "", "98", "110", 0.0},
        PressCase{"letter when full", Repeat(kA, 15), "86", "86", 0.0},
        PressCase{"space when full", Repeat(kA, 15), "86", "110", 0.0},
        PressCase{"off the keys", "", "150", "60", 0.0}));

TEST_F(NameEntry, OkShowsHalfASecondAndReturnsWithoutWaitingForTheRelease) {
  // The script holds no release. A keyboard that waited for one would go on to the "late" snapshot
  // and run out of script instead of returning.
  const auto end = support::RunScripted(
      "move 216 142\nsnap down\npress left\nsnap late\n", EnterName);
  EXPECT_EQ(end, support::RunEnd::Returned);
  // Measured up to the present clock, since the run returns before a second snapshot could be
  // taken.
  EXPECT_NEAR(SecondsSince("down"), 0.5, 0.02);
  EXPECT_FALSE(headless::HasSnapshot("late"));
}

// Which effects the presses play, told apart by the samples that reach the
// sound card's output.
struct SoundCase {
  const char* what;
  std::string script;
  // Expected effects without the one for the closing OK, which the test adds itself.
  std::vector<const char*> sounds;
};
void PrintTo(const SoundCase& c, std::ostream* out) { *out << c.what; }

class NameEntrySounds : public support::SoundScoresTest,
                        public ::testing::WithParamInterface<SoundCase> {};

TEST_P(NameEntrySounds, EachPressThatActsPlaysItsEffect) {
  const SoundCase& c = GetParam();
  EXPECT_EQ(support::RunScripted(c.script + kOk, EnterName),
            support::RunEnd::Returned);
  std::vector<const char*> sounds = c.sounds;
  sounds.push_back("click.mrx");  // the closing OK
  EXPECT_TRUE(HeardEffects(sounds)) << c.what;
}

// With a full name, the fifteen A's sound while the B and the blank after them add nothing, so
// fifteen letter effects and the closing click are expected.
INSTANTIATE_TEST_SUITE_P(
    Table, NameEntrySounds,
    ::testing::Values(
        SoundCase{"OK alone", "", {}}, SoundCase{"letter", kA, {"letter.mrx"}},
        SoundCase{"space", kSpace, {"letter.mrx"}},
        SoundCase{"backspace", kA + kBackspace, {"letter.mrx", "letter.mrx"}},
        SoundCase{"backspace on an empty name", kBackspace, {}},
        SoundCase{"letter and space when full", Repeat(kA, 15) + kB + kSpace,
                  std::vector<const char*>(15, "letter.mrx")},
        SoundCase{"right click", "move 86 86\npress right\nrelease\n", {}}));

}  // namespace
