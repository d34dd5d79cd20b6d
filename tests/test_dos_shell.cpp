/*
 * Runs DOS command lines and judges them by their effects, since the tests get no result back from
 * a command. CD moves the DOS current directory, and a DIR with /S /B and a redirection makes a
 * listing, held in memory, that is read back through the file layer. The listing is drawn from the
 * known data directories that hold the file; when they give none and the wide search is on, a walk
 * of the directory tree supplies it. Candidates, current directory and wide search therefore have
 * to be set before the command runs.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "support/dos_sandbox.h"

namespace {

using pc::FileMode;

// The lines of a DOS text file, "<missing>" when it cannot be opened.
std::vector<std::string> Lines(const std::string& dosPath) {
  const int handle = pc::OpenFile(dosPath, FileMode::Input);
  // An empty listing gives an empty vector, so a listing that does not exist needs a marker of its
  // own.
  if (handle == 0) return {"<missing>"};
  std::vector<std::string> lines;
  std::string line;
  while (pc::ReadLine(handle, line)) lines.push_back(line);
  pc::CloseFile(handle);
  return lines;
}

// The target has no directory, so the listing belongs to the DOS current directory, where a lookup
// by the bare name finds it.
constexpr const char* kList = "DIR MORLEX.FNT /S /B > MORLEX.TMP";

class DosShell : public ::testing::Test {
 protected:
  support::DosSandbox drive;
};

TEST_F(DosShell, ChangeDirectoryMovesOnlyDosCurrentDirectory) {
  drive.MakeDirectory("Games/Puzzle");
  struct Case {
    const char* command;
    const char* directory;  // below the drive root
  };
  // The commands run in sequence, each from where the last one left off: "cd puzzle" works only
  // because GAMES is current by then. An unknown directory and a bare CD leave the place
  // unchanged, and blanks around a command are ignored.
  const Case cases[] = {
      {"CD\\", ""},
      {"CD GAMES", "Games"},
      {"cd puzzle", "Games/Puzzle"},
      {"CD..", "Games"},
      {"CD \\GAMES\\PUZZLE", "Games/Puzzle"},
      {"CD \\NOWHERE", "Games/Puzzle"},
      {"CD", "Games/Puzzle"},
      {"  CD\\  ", ""},
  };
  // Remembered to show that the commands never move the test process's own directory.
  const auto processDirectory = std::filesystem::current_path();
  for (const Case& c : cases) {
    pc::RunShellCommand(c.command);
    EXPECT_EQ(pc::DosCurrentDirectory(), drive.Host(c.directory)) << c.command;
  }
  EXPECT_EQ(std::filesystem::current_path(), processDirectory);
}

TEST_F(DosShell, TheListingNamesKnownDataDirectoriesFirstInTheirOrder) {
  drive.Write("usr/share/morlex/MORLEX.FNT", "f");
  drive.Write("opt/Game/Data/morlex.fnt", "f");
  drive.Write("empty/README", "");
  drive.Write("home/.local/share/morlex/Morlex.Fnt", "f");
  // Of six candidates three are listed, in the order given here and not in tree order: one does
  // not exist, one has no font, and "Data/../Data" is a directory already named.
  pc::SetDataDirectoryCandidates({
      drive.Host("missing"),
      drive.Host("opt/Game/Data"),
      drive.Host("empty"),
      drive.Host("usr/share/morlex"),
      drive.Host("opt/Game/Data/../Data"),
      drive.Host("home/.local/share/morlex"),
  });
  pc::RunShellCommand("CD\\");
  pc::RunShellCommand(kList);
  EXPECT_EQ(Lines("MORLEX.TMP"),
            (std::vector<std::string>{
                "C:\\opt\\Game\\Data\\morlex.fnt",
                "C:\\usr\\share\\morlex\\MORLEX.FNT",
                "C:\\home\\.local\\share\\morlex\\Morlex.Fnt",
            }));
  const int handle = pc::OpenFile("C:\\MORLEX.TMP", FileMode::Input);
  std::string bytes(static_cast<std::size_t>(pc::FileLength(handle)), ' ');
  pc::ReadFileAt(handle, 0, bytes.data(), bytes.size());
  pc::CloseFile(handle);
  EXPECT_EQ(bytes.substr(0, 31), "C:\\opt\\Game\\Data\\morlex.fnt\r\nC:");
}

TEST_F(DosShell, TheListingStaysInMemory) {
  drive.Write("data/MORLEX.FNT", "f");
  pc::SetDataDirectoryCandidates({drive.Host("data")});
  pc::RunShellCommand(kList);
  EXPECT_FALSE(drive.Exists("MORLEX.TMP"));
  EXPECT_EQ(Lines("morlex.tmp"),
            std::vector<std::string>{"C:\\data\\MORLEX.FNT"});
  // Deleting drops the listing from memory, after which the name is missing again.
  EXPECT_TRUE(pc::DeleteFile("MORLEX.TMP"));
  EXPECT_EQ(Lines("MORLEX.TMP"), std::vector<std::string>{"<missing>"});
}

TEST_F(DosShell, AListingShadowsAndThenSparesAFileOnTheDisk) {
  drive.Write("MORLEX.TMP", "the player's own file");
  pc::RunShellCommand(kList);
  // No candidates are set and the walk is not switched on, so the listing is empty, yet it still
  // hides the disk file of the same name.
  EXPECT_EQ(Lines("MORLEX.TMP"), std::vector<std::string>{});
  // Takes away the listing alone; the disk file behind it becomes visible again, unchanged.
  EXPECT_TRUE(pc::DeleteFile("MORLEX.TMP"));
  EXPECT_EQ(drive.Read("MORLEX.TMP"), "the player's own file");
}

TEST_F(DosShell, DataDirectoriesOutsideTheCurrentDirectoryAreNotListed) {
  drive.Write("a/MORLEX.FNT", "f");
  drive.Write("b/MORLEX.FNT", "f");
  pc::SetDataDirectoryCandidates({drive.Host("a"), drive.Host("b")});
  // The search covers the current directory and what lies below it, so b's own font counts and its
  // sibling a drops out.
  pc::SetDosCurrentDirectory(drive.Host("b"));
  pc::RunShellCommand(kList);
  EXPECT_EQ(Lines("MORLEX.TMP"), std::vector<std::string>{"C:\\b\\MORLEX.FNT"});
}

TEST_F(DosShell, WithoutKnownCopiesTheWalkListsTheTreeAsDosDoes) {
  pc::SetWideSearchEnabled(true);
  drive.Write("MORLEX.FNT", "f");
  drive.Write("b/morlex.fnt", "f");
  drive.Write("b/c/MORLEX.FNT", "f");
  drive.Write("a/deep/er/Morlex.fnt", "f");
  // The whole name has to match, so the .BAK file stays out, and so does the directory below that
  // bears the font's name.
  drive.Write("a/MORLEX.FNT.BAK", "f");
  drive.MakeDirectory("a/deep/MORLEX.FNT");
  drive.Write("outside/MORLEX.FNT", "f");
  // Following this link would list the font in outside/ a second time, under C:\link.
  ASSERT_EQ(symlink(drive.Host("outside").c_str(), drive.Host("link").c_str()),
            0);
  pc::RunShellCommand(kList);
  EXPECT_EQ(Lines("MORLEX.TMP"), (std::vector<std::string>{
                                     "C:\\MORLEX.FNT",
                                     "C:\\a\\deep\\er\\Morlex.fnt",
                                     "C:\\b\\morlex.fnt",
                                     "C:\\b\\c\\MORLEX.FNT",
                                     "C:\\outside\\MORLEX.FNT",
                                 }))
      << "a directory's own file first, then its subdirectories in order; "
         "the link to outside/ is not followed";
}

TEST_F(DosShell, TheWalkPassesWaitPointsOnTheMachineClock) {
  // One clock wait, a millisecond of machine time, for every hundred
  // entries read: the walk's time bound counts that time.
  host::headless::Reset();
  pc::SetWideSearchEnabled(true);
  for (int i = 0; i < 250; ++i)
    drive.Write("many/" + std::to_string(i) + ".DAT", "x");
  // Taken after the files are made, so the differences measure the command alone. The 250 files
  // and the few directories around them pass the marks at 100 and 200 but not 300: two waits, 2000
  // microseconds.
  const std::int64_t before = host::NowMicros();
  const std::int64_t clockWaits = host::headless::CountedWaits().clock;
  pc::RunShellCommand(kList);
  EXPECT_EQ(host::headless::CountedWaits().clock - clockWaits, 2);
  EXPECT_EQ(host::NowMicros() - before, 2000);
}

TEST_F(DosShell, TheWalkSkipsWhatItCannotRead) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  pc::SetWideSearchEnabled(true);
  drive.Write("closed/MORLEX.FNT", "f");
  drive.Write("open/MORLEX.FNT", "f");
  // With no permission bits left the directory cannot be read. The walk must pass over it and
  // still reach open/.
  chmod(drive.Host("closed").c_str(), 0);
  pc::RunShellCommand(kList);
  EXPECT_EQ(Lines("MORLEX.TMP"),
            std::vector<std::string>{"C:\\open\\MORLEX.FNT"});
}

TEST_F(DosShell, KnownCopiesSpareTheWalk) {
  pc::SetWideSearchEnabled(true);
  drive.Write("data/MORLEX.FNT", "f");
  // A walk would find this copy too, so its absence from the listing shows that none took place.
  drive.Write("other/MORLEX.FNT", "f");
  pc::SetDataDirectoryCandidates({drive.Host("data")});
  pc::RunShellCommand(kList);
  EXPECT_EQ(Lines("MORLEX.TMP"),
            std::vector<std::string>{"C:\\data\\MORLEX.FNT"});
}

TEST_F(DosShell, NoCopyGivesAnEmptyListing) {
  pc::SetWideSearchEnabled(true);
  drive.Write("data/OTHER.FNT", "f");
  pc::RunShellCommand(kList);
  const int handle = pc::OpenFile("MORLEX.TMP", FileMode::Input);
  // An empty listing is still a file that opens, which lets a caller tell "nothing found" from "no
  // listing made".
  ASSERT_NE(handle, 0);
  EXPECT_EQ(pc::FileLength(handle), 0);
  pc::CloseFile(handle);
}

TEST_F(DosShell, CommandsItDoesNotKnowDoNothing) {
  drive.Write("data/MORLEX.FNT", "f");
  pc::SetDataDirectoryCandidates({drive.Host("data")});
  // Makes the font's directory current, so that a DEL which took effect would hit the font and
  // show in the final check.
  pc::SetDosCurrentDirectory(drive.Host("data"));
  // Most of the DIR lines miss the accepted form by one detail: no redirection, no /B, no file
  // name, ">>" for ">", an extra switch, or no blank after DIR.
  const char* commands[] = {
      "DIR MORLEX.FNT /S /B",
      "DIR MORLEX.FNT /S > MORLEX.TMP",
      "DIR /S /B > MORLEX.TMP",
      "DIR MORLEX.FNT /S /B >> MORLEX.TMP",
      "DIR MORLEX.FNT /S /B /X > MORLEX.TMP",
      "DEL MORLEX.FNT",
      "FORMAT C:",
      "DIRMORLEX.FNT /S /B > MORLEX.TMP",
      "",
  };
  for (const char* command : commands) {
    pc::RunShellCommand(command);
    // Input mode matters here, as the other modes would create the very file whose absence is
    // being checked.
    EXPECT_EQ(pc::OpenFile("MORLEX.TMP", FileMode::Input), 0) << command;
  }
  EXPECT_EQ(pc::DosCurrentDirectory(), drive.Host("data"));
  EXPECT_EQ(drive.List("data"), std::vector<std::string>{"MORLEX.FNT"});
}

// Although a listing is kept in memory, the directory named for it has to exist on the drive.
TEST_F(DosShell, AListingIntoAMissingDirectoryIsNotMade) {
  pc::RunShellCommand("DIR MORLEX.FNT /S /B > C:\\NOWHERE\\MORLEX.TMP");
  EXPECT_EQ(Lines("C:\\NOWHERE\\MORLEX.TMP"),
            std::vector<std::string>{"<missing>"});
  EXPECT_FALSE(drive.Exists("NOWHERE"));
}

}  // namespace
