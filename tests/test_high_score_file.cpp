/*
 * Plays wins against a high-score file on a sandbox drive and compares the whole file, byte for
 * byte, with one built from 21-byte records. Whatever a win should leave alone, such as a
 * neighbouring record, a torn end or a tail, is therefore checked along with the record it writes.
 * The tests put a file in place, run the game's own update with a scripted mouse, then look at the
 * bytes and at screen page 0, where the fault message would stand. Later tests take away the right
 * or the means to write the file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "app/globals.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "scores/high_score_file.h"
#include "support/machine.h"
#include "support/scores_test.h"
#include "support/screen.h"
#include "ui/high_score_update.h"

namespace {

namespace headless = host::headless;
using support::EmptyFile;
using support::EmptyRecord;
using support::RandomBytes;
using support::Record;
using support::WithRecord;

// Types "AB" on the name keyboard and confirms.
constexpr char kTypeAb[] = "click 86 86\nclick 98 86\nclick 216 144\n";
constexpr char kFault[] = "The high-score file cannot be written!";

class HighScoreFile : public support::ScoresTest {
 protected:
  // A won game with `mines` and `elapsed` seconds; true when it asked for a
  // name.
  bool Win(int mines, float elapsed) {
    mineCount = static_cast<std::int16_t>(mines);
    gameClock = elapsed;
    // The count is compared before and after, so a second win in the same test is judged by its
    // own input waits alone.
    const std::int64_t waitsBefore = headless::CountedWaits().input;
    // The keyboard's OK returns with the button still down.
    const std::string script =
        std::string(mouseButtons != 0 ? "release\n" : "") + kTypeAb;
    // The update must also return when no name is asked for; the clicks of the script then simply
    // go unused.
    const auto end = support::RunScripted(script, RecordHighScore);
    EXPECT_EQ(end, support::RunEnd::Returned);
    EXPECT_EQ(pc::OpenFileCount(), 0) << "the file is closed again";
    return headless::CountedWaits().input > waitsBefore;
  }

  // Looks at the page as the win left it, so it has to be called before anything else is drawn
  // there.
  bool FaultShown() const {
    return support::ShowsText(support::PageCopy(0), 46, 190, kFault, 12, 0);
  }
};

// No value in `before` means that the file does not exist, which is a different case from an
// existing file of zero length.
struct EnsureCase {
  const char* what;
  std::optional<std::string> before;
  std::string after;
};
// GoogleTest finds this by the type's namespace and names a failing case with it instead of
// dumping the record bytes.
void PrintTo(const EnsureCase& c, std::ostream* out) { *out << c.what; }

class HighScoreEnsure : public HighScoreFile,
                        public ::testing::WithParamInterface<EnsureCase> {};

// Success here says only that a file with some content exists. A damaged one also gives true and
// is not repaired, since that would wipe records that can still be read.
TEST_P(HighScoreEnsure, OnlyAMissingOrEmptyFileGetsTheEmptyRecords) {
  const EnsureCase& c = GetParam();
  if (c.before) WriteScores(*c.before);
  EXPECT_TRUE(EnsureHighScoreFile());
  EXPECT_EQ(ScoreBytes(), c.after);
  EXPECT_EQ(pc::OpenFileCount(), 0);
  EXPECT_FALSE(FaultShown());
}

// A full file has 60 records of 21 bytes, 1260 in all, so the lengths 1259 and 1261 sit on either
// side of it. RandomBytes has to give the same bytes for the same arguments, because before and
// after are made by separate calls.
INSTANTIATE_TEST_SUITE_P(
    Table, HighScoreEnsure,
    ::testing::Values(
        EnsureCase{"missing", std::nullopt, EmptyFile()},
        EnsureCase{"zero length", "", EmptyFile()},
        EnsureCase{"one byte", "x", "x"},
        EnsureCase{"one record", Record(5, "ANN", 9), Record(5, "ANN", 9)},
        EnsureCase{"one byte short", EmptyFile().substr(0, 1259),
                   EmptyFile().substr(0, 1259)},
        EnsureCase{"one byte long", EmptyFile() + "z", EmptyFile() + "z"},
        EnsureCase{"random bytes", RandomBytes(1260, 1),
                   RandomBytes(1260, 1)}));

// `asked` is whether the name keyboard came up, and `after` is the whole file, not just the record
// of this mine count.
struct WinCase {
  const char* what;
  std::optional<std::string> before;
  int mines;
  float elapsed;
  bool asked;
  std::string after;
};
void PrintTo(const WinCase& c, std::ostream* out) { *out << c.what; }

class HighScoreWin : public HighScoreFile,
                     public ::testing::WithParamInterface<WinCase> {};

TEST_P(HighScoreWin, WinComparesWithTheStoredTimeAndWritesOneRecord) {
  const WinCase& c = GetParam();
  if (c.before) WriteScores(*c.before);
  EXPECT_EQ(Win(c.mines, c.elapsed), c.asked);
  EXPECT_EQ(ScoreBytes(), c.after);
  EXPECT_FALSE(FaultShown());
}

// Records go by mine count in steps of five: 80 / 5 = 16, which starts at byte 15 * 21 = 315.
const std::string kHeld45 = WithRecord(EmptyFile(), 16, Record(80, "OLD", 45));
const std::string kNew = "AB";

// The unrounded clock is compared with the stored whole seconds, so 44.9 beats 45 yet is stored as
// 45; halves round to the even number. In the short files, 100 bytes are four whole records (84)
// and 16 bytes of the fifth. Record 60 starts at byte 1239, so five zeros finish record 5 up to
// byte 105, and empty records 6 to 59 (1134 bytes) fill the rest. The stray byte is likewise
// padded with 20 zeros to a full first record.
INSTANTIATE_TEST_SUITE_P(
    Table, HighScoreWin,
    ::testing::Values(
        WinCase{"first win, no file", std::nullopt, 80, 61.3f, true,
                WithRecord(EmptyFile(), 16, Record(80, kNew, 61))},
        WinCase{"first win, empty records", EmptyFile(), 80, 999.f, true,
                WithRecord(EmptyFile(), 16, Record(80, kNew, 999))},
        WinCase{"faster", kHeld45, 80, 30.2f, true,
                WithRecord(EmptyFile(), 16, Record(80, kNew, 30))},
        WinCase{"tie", kHeld45, 80, 45.0f, false, kHeld45},
        WinCase{"slower", kHeld45, 80, 45.1f, false, kHeld45},
        WinCase{"44.9 against 45 is a record, stored as 45", kHeld45, 80, 44.9f,
                true, WithRecord(EmptyFile(), 16, Record(80, kNew, 45))},
        WinCase{"44.5 rounds to even 44", kHeld45, 80, 44.5f, true,
                WithRecord(EmptyFile(), 16, Record(80, kNew, 44))},
        WinCase{"12.5 rounds to 12", EmptyFile(), 80, 12.5f, true,
                WithRecord(EmptyFile(), 16, Record(80, kNew, 12))},
        WinCase{"13.5 rounds to 14", EmptyFile(), 80, 13.5f, true,
                WithRecord(EmptyFile(), 16, Record(80, kNew, 14))},
        WinCase{"300 mines use the last record", EmptyFile(), 300, 100.f, true,
                WithRecord(EmptyFile(), 60, Record(300, kNew, 100))},
        WinCase{"5 mines use the first record", EmptyFile(), 5, 3.f, true,
                WithRecord(EmptyFile(), 1, Record(5, kNew, 3))},
        WinCase{"under half a second is stored as 0", EmptyFile(), 80, 0.4f,
                true, WithRecord(EmptyFile(), 16, Record(80, kNew, 0))},
        WinCase{"a stored 0 is no record",
                WithRecord(EmptyFile(), 16, Record(80, "FAST", 0)), 80, 500.f,
                true, WithRecord(EmptyFile(), 16, Record(80, kNew, 500))},
        // The 16-bit step of the store cannot hold these; they are kept
        // whole instead of wrapping to a negative time.
        WinCase{"32767.4 s", EmptyFile(), 80, 32767.4f, true,
                WithRecord(EmptyFile(), 16, Record(80, kNew, 32767))},
        WinCase{"40000.4 s", EmptyFile(), 80, 40000.4f, true,
                WithRecord(EmptyFile(), 16, Record(80, kNew, 40000))},
        WinCase{"a whole day", EmptyFile(), 80, 86400.f, true,
                WithRecord(EmptyFile(), 16, Record(80, kNew, 86400))},
        // Damaged records: only the time takes part, the rest is replaced
        // whole, and every other record stays as it was.
        WinCase{
            "stored mines that do not match",
            WithRecord(RandomBytes(1260, 2), 16, Record(99, "\x01\xff", 45)),
            80, 30.f, true,
            WithRecord(RandomBytes(1260, 2), 16, Record(80, kNew, 30))},
        WinCase{"negative stored time is never beaten",
                WithRecord(EmptyFile(), 16, Record(80, "ODD", -5)), 80, 1.f,
                false, WithRecord(EmptyFile(), 16, Record(80, "ODD", -5))},
        WinCase{"over-long file keeps its tail", EmptyFile() + "tail", 300, 7.f,
                true,
                WithRecord(EmptyFile(), 60, Record(300, kNew, 7)) + "tail"},
        WinCase{"short file, record inside it", EmptyFile().substr(0, 100), 10,
                7.f, true,
                WithRecord(EmptyFile().substr(0, 100), 2, Record(10, kNew, 7))},
        WinCase{"short file, record beyond its end: the gap gets empty records",
                EmptyFile().substr(0, 100), 300, 7.f, true,
                EmptyFile().substr(0, 100) + std::string(5, '\0') +
                    EmptyFile().substr(105, 1260 - 105 - 21) +
                    Record(300, kNew, 7)},
        WinCase{"short file, the torn record itself",
                EmptyFile().substr(0, 100), 25, 7.f, true,
                EmptyFile().substr(0, 84) + Record(25, kNew, 7)},
        WinCase{"one stray byte", "x", 15, 7.f, true,
                std::string("x") + std::string(20, '\0') + EmptyRecord(2) +
                    Record(15, kNew, 7)}));

// What another running copy stored while the name was typed.
TEST_F(HighScoreFile, StoreKeepsAFasterRecordWrittenMeanwhile) {
  struct Case {
    int storedMeanwhile;
    bool ours;
  };
  // Our 30.2 s loses to 20 and also to 30, as it is not below it, but beats 31. A stored 0 means
  // no record, so ours replaces it.
  for (const Case c :
       {Case{20, false}, Case{30, false}, Case{31, true}, Case{0, true}}) {
    WriteScores(kHeld45);
    // The order matters: this handle reads the old 45 before the other copy's time is written. A
    // store that relied on that first read would replace a 20 with our slower 30.
    const int handle = OpenHighScoreFile();
    ReadHighScoreRecord(handle, 16);
    WriteScores(
        WithRecord(EmptyFile(), 16, Record(80, "OTHER", c.storedMeanwhile)));
    // The clock keeps its fraction while the record holds the rounded 30, the same pair that a win
    // of 30.2 s gives.
    gameClock = 30.2f;
    highScoreRecord.mines = 80;
    highScoreRecord.seconds = 30;
    AssignWinner("AB");
    // True means that there was no fault, not that our record was written: it is also expected
    // when the other copy's time stays.
    EXPECT_TRUE(StoreHighScoreRecord(handle, 16));
    pc::CloseFile(handle);
    EXPECT_EQ(ScoreBytes(),
              WithRecord(EmptyFile(), 16,
                         c.ours ? Record(80, "AB", 30)
                                : Record(80, "OTHER", c.storedMeanwhile)))
        << c.storedMeanwhile;
  }
}

// 0.3 s is stored as 0, which reads as no record, so even the much slower 75 s is asked for a name
// and stored.
TEST_F(HighScoreFile, SubHalfSecondRecordIsReplacedByTheNextWin) {
  EXPECT_TRUE(Win(80, 0.3f));
  EXPECT_TRUE(Win(80, 75.f));
  EXPECT_EQ(ScoreBytes(), WithRecord(EmptyFile(), 16, Record(80, kNew, 75)));
}

TEST_F(HighScoreFile, NameKeyboardIsDrawnOverTheScreenAndLeftThere) {
  EXPECT_TRUE(Win(80, 20.f));
  const support::Picture after = support::PageCopy(0);
  EXPECT_TRUE(support::ShowsText(after, 87, 139, "AB", 9, 0));
  // The corner pixel still has the fill that lay under the keyboard, so the panel was drawn
  // without clearing the screen.
  EXPECT_EQ(after[0], support::kUnder) << "outside the panel";
}

// Saving by renaming a new file over the old name would put a plain file where the link was and
// leave the player's real file out of date. The bytes must arrive at the link's target instead.
TEST_F(HighScoreFile, ALinkToTheFileIsKept) {
  drive->Write("scores/mine.hsc", "");
  ASSERT_EQ(symlink(drive->Host("scores/mine.hsc").c_str(),
                    drive->Host(support::kScoreFile).c_str()),
            0);
  EXPECT_TRUE(Win(80, 20.f));
  const std::string expected =
      WithRecord(EmptyFile(), 16, Record(80, kNew, 20));
  EXPECT_EQ(drive->Read("scores/mine.hsc"), expected);
  char target[512] = {};
  // readlink gives -1 for a plain file, so a positive length shows that the name is still a link.
  EXPECT_GT(readlink(drive->Host(support::kScoreFile).c_str(), target,
                     sizeof target - 1),
            0);
}

// A file that cannot be written: the player is told once, the file and
// everything else stays as it was, and the game goes on.
TEST_F(HighScoreFile, ReadOnlyFileIsReadButNotChanged) {
  WriteScores(kHeld45);
  pc::SetOverlayDirectory("");
  drive->MakeReadOnly(support::kDataDir);
  // Reading still works, so the win is compared and the name asked for; the fault only comes up at
  // the store.
  EXPECT_TRUE(Win(80, 30.f)) << "the stored record is read and beaten";
  EXPECT_EQ(ScoreBytes(), kHeld45);
  EXPECT_TRUE(FaultShown());
}

// Here the file cannot even be opened, so there is no time to compare with and the player is not
// made to type a name that would be lost.
TEST_F(HighScoreFile, DirectoryInPlaceOfTheFileAsksNothing) {
  drive->MakeDirectory(support::kScoreFile);
  EXPECT_FALSE(Win(80, 30.f));
  EXPECT_TRUE(FaultShown());
  EXPECT_EQ(drive->List(support::kScoreFile).size(), 0u);
}

TEST_F(HighScoreFile, MissingDataDirectoryAsksNothing) {
  dataPath = "C:\\NOWHERE\\";
  EXPECT_FALSE(Win(80, 30.f));
  EXPECT_TRUE(FaultShown());
  // The missing directory must not be created on the way to the file.
  EXPECT_FALSE(drive->Exists("NOWHERE"));
}

TEST_F(HighScoreFile, UnwritableDirectoryWithoutAnOverlayCannotCreateTheFile) {
  pc::SetOverlayDirectory("");
  drive->MakeReadOnly(support::kDataDir);
  EXPECT_FALSE(EnsureHighScoreFile());
  EXPECT_FALSE(drive->Exists(support::kScoreFile));
  // Whether a name is asked for is left open here; what counts is that the fault is told and no
  // file appears.
  Win(80, 30.f);
  EXPECT_TRUE(FaultShown());
  EXPECT_FALSE(drive->Exists(support::kScoreFile));
}

TEST_F(HighScoreFile, FaultIsToldOnceAndGivenTimeToBeRead) {
  drive->MakeDirectory(support::kScoreFile);
  const std::int64_t start = host::NowMicros();
  Win(80, 30.f);
  // The update itself has to hold the message for three seconds before it returns.
  EXPECT_GE(host::NowMicros() - start, 3'000'000)
      << "the menu paints over the message next";
  EXPECT_TRUE(FaultShown());

  // Wipes the first message, so that a second one would show up as a difference from the plain
  // fill.
  FillBox(0, 0, 319, 199, support::kUnder);
  const std::int64_t again = host::NowMicros();
  Win(80, 30.f);
  // False means that the fault had already been told; the call must neither draw nor pause again,
  // which the time limit and the picture below confirm.
  EXPECT_FALSE(ReportHighScoreFault());
  EXPECT_LT(host::NowMicros() - again, 1'000'000);
  EXPECT_TRUE(support::PictureMatches(support::PageCopy(0),
                                      support::FilledPicture(support::kUnder)));
}

}  // namespace
