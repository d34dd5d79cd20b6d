/*
 * Runs DetectDataPath on a temporary drive and checks the path it leaves in dataPath, the text on
 * the screen and the files that remain. A test first writes its fonts and sets the candidate
 * directories or a ready-made listing; Detect() then makes the start directory, enters it and runs
 * the detection. An empty dataPath means that the font lay in the start directory. Otherwise the
 * path comes from the first line of the listing, C:\MORLEX.TMP.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "app/data_path.h"
#include "app/globals.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "support/dos_sandbox.h"
#include "support/machine.h"

namespace {

using support::TextRow;

constexpr const char* kProgress = " Detecting working directory...";

class DataPath : public ::testing::Test {
 protected:
  void SetUp() override {
    support::FreshMachine();
    drive.emplace();
  }
  // Runs the detection from a start directory below the drive root.
  support::RunEnd Detect(const std::string& start) {
    // A test may have written nothing below the start directory, so it is made here before it
    // becomes the current one.
    drive->MakeDirectory(start);
    pc::SetDosCurrentDirectory(drive->Host(start));
    return support::RunScripted("", DetectDataPath);
  }
  // A handle of 0 means that the listing could not be opened. The file is closed before the answer
  // is given, so the check does not count in a later OpenFileCount().
  bool ListingVisible() const {
    const int handle = pc::OpenFile("C:\\MORLEX.TMP", pc::FileMode::Input);
    pc::CloseFile(handle);
    return handle != 0;
  }
  // Optional, so that emplace() can destroy the old sandbox and build a new one between the cases
  // of a table.
  std::optional<support::DosSandbox> drive;
};

TEST_F(DataPath, StartedInTheDataDirectoryNeedsNoSearch) {
  drive->Write("games/puzzle/MORLEX.FNT", "font");
  drive->Write("other/MORLEX.FNT", "font");
  pc::SetDataDirectoryCandidates({drive->Host("other")});
  EXPECT_EQ(Detect("games/puzzle"), support::RunEnd::Returned);
  EXPECT_EQ(dataPath, "");
  EXPECT_EQ(TextRow(0), std::string(kProgress) + "[OK]");
  EXPECT_EQ(pc::DosCurrentDirectory(), drive->Host("games/puzzle"))
      << "no shell command ran";
  EXPECT_EQ(pc::OpenFileCount(), 0);
}

TEST_F(DataPath, ElsewhereTheFirstListedCopyGivesTheDirectory) {
  struct Case {
    const char* what;
    std::vector<std::string> fonts;       // host files below the drive root
    std::vector<std::string> candidates;  // known data directories
    bool wideSearch;
    const char* expected;
  };
  // The order of the candidates decides, not that of the fonts: with "b" before "a" the answer is
  // C:\B\. Lower-case host names come out in capitals, and the root keeps its single backslash.
  const Case cases[] = {
      {"a known data directory",
       {"GAMES/PUZZLE/MORLEX.FNT"},
       {"GAMES/PUZZLE"},
       false,
       "C:\\GAMES\\PUZZLE\\"},
      {"a lower-case listing",
       {"games/puzzle/morlex.fnt"},
       {"games/puzzle"},
       false,
       "C:\\GAMES\\PUZZLE\\"},
      {"several copies",
       {"a/MORLEX.FNT", "b/MORLEX.FNT"},
       {"b", "a"},
       false,
       "C:\\B\\"},
      {"the root directory", {"MORLEX.FNT"}, {}, true, "C:\\"},
      {"found by the walk", {"x/y/Morlex.fnt"}, {}, true, "C:\\X\\Y\\"},
  };
  for (const Case& c : cases) {
    // SetUp() ran once for the whole table, so its steps are repeated here; otherwise the fonts of
    // earlier cases would still be found.
    support::FreshMachine();
    drive.emplace();
    for (const std::string& font : c.fonts) drive->Write(font, "font");
    std::vector<std::string> candidates;
    for (const std::string& candidate : c.candidates)
      candidates.push_back(drive->Host(candidate));
    pc::SetDataDirectoryCandidates(candidates);
    pc::SetWideSearchEnabled(c.wideSearch);

    EXPECT_EQ(Detect("start"), support::RunEnd::Returned) << c.what;
    EXPECT_EQ(dataPath, c.expected) << c.what;
    EXPECT_EQ(TextRow(0), std::string(kProgress) + "[OK]") << c.what;
    EXPECT_EQ(pc::DosCurrentDirectory(), drive->Root())
        << c.what << ": the current directory stays the root";
    EXPECT_FALSE(ListingVisible()) << c.what;
    EXPECT_TRUE(drive->List("start").empty())
        << c.what << ": the open of the font file left nothing behind";
    EXPECT_EQ(pc::OpenFileCount(), 0) << c.what;
  }
}

TEST_F(DataPath, AnEmptyFontFileInTheStartDirectoryIsDeletedAndSearchedPast) {
  // Being able to open the file is not enough: one without content counts as missing, and the
  // search goes on to the copy in data.
  drive->Write("start/MORLEX.FNT", "");
  drive->Write("data/MORLEX.FNT", "font");
  pc::SetDataDirectoryCandidates({drive->Host("data")});
  EXPECT_EQ(Detect("start"), support::RunEnd::Returned);
  EXPECT_EQ(dataPath, "C:\\DATA\\");
  EXPECT_FALSE(drive->Exists("start/MORLEX.FNT"));
}

TEST_F(DataPath, AFontFileThatCannotBeOpenedIsNotDeleted) {
  // Permission bits do not stop root, for whom a pipe stands in.
  if (geteuid() == 0) {
    drive->MakeDirectory("start");
    ASSERT_EQ(mkfifo(drive->Host("start/MORLEX.FNT").c_str(), 0600), 0);
  } else {
    drive->Write("start/MORLEX.FNT", "font");
    chmod(drive->Host("start/MORLEX.FNT").c_str(), 0);
  }
  drive->Write("data/MORLEX.FNT", "font");
  pc::SetDataDirectoryCandidates({drive->Host("data")});
  EXPECT_EQ(Detect("start"), support::RunEnd::Returned);
  EXPECT_EQ(dataPath, "C:\\DATA\\");
  EXPECT_TRUE(drive->Exists("start/MORLEX.FNT"));
}

TEST_F(DataPath, WithoutACopyTheProgramEndsWithTheMissingFileMessage) {
  // With the walk enabled as well, the failure shows that the whole drive was searched and that
  // README was not taken for the font.
  pc::SetWideSearchEnabled(true);
  drive->Write("data/README", "no font here");
  EXPECT_EQ(Detect("start"), support::RunEnd::ProgramEnded);
  EXPECT_EQ(TextRow(0), kProgress);
  EXPECT_EQ(TextRow(1), "");
  EXPECT_EQ(TextRow(2), " ERROR: Could not detect working directory.");
  EXPECT_EQ(TextRow(3), "        There is a file missing (MORLEX.FNT)");
  EXPECT_EQ(TextRow(4), "");
  EXPECT_TRUE(ListingVisible()) << "the listing is left behind";
  EXPECT_TRUE(drive->List("start").empty());
}

TEST_F(DataPath, TheFirstLineOfTheListingBecomesThePath) {
  struct Case {
    const char* listing;
    const char* expected;
  };
  // Blanks around the line go, letters become capitals, a closing MORLEX.FNT is cut off and a
  // backslash is added unless one is there. So C:\GAMES\MORLEX.FNT loses its last 10 characters
  // and gives C:\GAMES\, while MORLEX.FNTX does not match and stays as a directory name. An empty
  // first line gives just a backslash, even if a good line follows.
  const Case cases[] = {
      {"C:\\GAMES\\MORLEX.FNT\r\n", "C:\\GAMES\\"},
      {"c:\\games\\morlex.fnt\r\n", "C:\\GAMES\\"},
      {"   C:\\GAMES\\MORLEX.FNT    \r\n", "C:\\GAMES\\"},
      {"C:\\GAMES\\MORLEX.FNT", "C:\\GAMES\\"},
      {"C:\\FIRST\\MORLEX.FNT\r\nC:\\SECOND\\MORLEX.FNT\r\n", "C:\\FIRST\\"},
      {"C:\\MORLEX.FNT\r\n", "C:\\"},
      // The name counts only where it ends the line.
      {"C:\\MORLEX.FNT\\SUB\\MORLEX.FNT\r\n", "C:\\MORLEX.FNT\\SUB\\"},
      {"C:\\GAMES\\MORLEX.FNTX\r\n", "C:\\GAMES\\MORLEX.FNTX\\"},
      {"C:\\GAMES\\README.TXT\r\n", "C:\\GAMES\\README.TXT\\"},
      {"C:\\GAMES\\\r\n", "C:\\GAMES\\"},
      {"MORLEX.FNT\r\n", "\\"},
      {"\r\nC:\\SECOND\\MORLEX.FNT\r\n", "\\"},
      {"     \r\n", "\\"},
  };
  for (const Case& c : cases) {
    support::FreshMachine();
    drive.emplace();
    pc::SetDirectoryListing(c.listing);
    EXPECT_EQ(Detect("start"), support::RunEnd::Returned) << c.listing;
    EXPECT_EQ(dataPath, c.expected) << c.listing;
    EXPECT_FALSE(ListingVisible()) << c.listing;
  }
}

}  // namespace

TEST_F(DataPath, LookingForTheFontElsewhereWritesNothingInTheStartDirectory) {
  drive->Write("games/MORLEX.FNT", "font");
  drive->MakeDirectory("home/player");
  pc::SetDataDirectoryCandidates({drive->Host("games")});
  struct stat before {};
  ASSERT_EQ(stat(drive->Host("home/player").c_str(), &before), 0);
  EXPECT_EQ(Detect("home/player"), support::RunEnd::Returned);
  // The compared end, \GAMES\, is 7 characters long; on a shorter path substr would throw and fail
  // the test.
  EXPECT_EQ(dataPath.substr(dataPath.size() - 7), "\\GAMES\\");
  struct stat after {};
  ASSERT_EQ(stat(drive->Host("home/player").c_str(), &after), 0);
  // A file made and deleted again would still have touched the directory.
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  // The seconds alone would miss a change made within the same second.
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}
