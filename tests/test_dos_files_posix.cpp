// The DOS files over what only a POSIX host has: file names that tell case
// apart, FIFOs, permission bits, symbolic links and a second running copy
// made by fork. On Windows the same promises are test_host_files_windows.cpp's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "support/dos_files.h"

namespace {

using pc::FileMode;
using support::DosFiles;
using support::InstalledDosFiles;
using support::ReadAll;

// Opening a FIFO for reading normally blocks until a writer appears, so the kind of file has to be
// found out without such an open, or this test would hang.
TEST_F(DosFiles, DirectoriesAndPipesAreNotFiles) {
  drive.MakeDirectory("SUB");
  ASSERT_EQ(mkfifo(drive.Host("PIPE").c_str(), 0600), 0);
  for (const char* path : {"SUB", "PIPE"}) {
    for (const FileMode mode :
         {FileMode::Random, FileMode::Binary, FileMode::Input})
      EXPECT_EQ(pc::OpenFile(path, mode), 0) << path;
  }
  EXPECT_FALSE(pc::DeleteFile("SUB"));
  EXPECT_TRUE(drive.Exists("SUB"));
}

TEST_F(DosFiles, ReplacingWritesTheWholeFileAndLeavesNoTemporaryBehind) {
  drive.Write("DATA/MORLEX.HSC", "old contents that are longer");
  // Under the common umask of 022 a new file would get 0644, so 0640 shows that the mode was
  // carried over from the replaced file.
  chmod(drive.Host("DATA/MORLEX.HSC").c_str(), 0640);
  ASSERT_TRUE(pc::ReplaceFile("C:\\DATA\\morlex.hsc", "new", 3));
  EXPECT_EQ(drive.Read("DATA/MORLEX.HSC"), "new");
  // The path was asked for as morlex.hsc. One entry in the old spelling shows that no temporary
  // remains and that no second file was made beside the first.
  EXPECT_EQ(drive.List("DATA"), std::vector<std::string>{"MORLEX.HSC"});
  struct stat info {};
  stat(drive.Host("DATA/MORLEX.HSC").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps its permissions";

  // Here there is no earlier file to take permissions or spelling from, and the replacement has to
  // create it.
  ASSERT_TRUE(pc::ReplaceFile("C:\\DATA\\FRESH.HSC", "made", 4));
  EXPECT_EQ(drive.Read("DATA/FRESH.HSC"), "made");
}

TEST_F(DosFiles, ReplacingThroughASymbolicLinkKeepsTheLink) {
  drive.Write("elsewhere/scores.hsc", "old");
  drive.MakeDirectory("DATA");
  // The relative target counts from the link's own directory, DATA, not from the process's working
  // directory. The second link is absolute and its target does not exist yet, so replacing through
  // it must create the target.
  ASSERT_EQ(
      symlink("../elsewhere/scores.hsc", drive.Host("DATA/MORLEX.HSC").c_str()),
      0);
  ASSERT_EQ(symlink(drive.Host("elsewhere/made.hsc").c_str(),
                    drive.Host("DATA/DANGLING.HSC").c_str()),
            0);
  ASSERT_TRUE(pc::ReplaceFile("C:\\DATA\\MORLEX.HSC", "new", 3));
  ASSERT_TRUE(pc::ReplaceFile("C:\\DATA\\DANGLING.HSC", "made", 4));

  struct stat info {};
  // lstat looks at the link itself; stat would follow it and could not tell a kept link from a
  // plain file put in its place.
  ASSERT_EQ(lstat(drive.Host("DATA/MORLEX.HSC").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(drive.Read("elsewhere/scores.hsc"), "new");
  EXPECT_EQ(drive.Read("elsewhere/made.hsc"), "made");
  EXPECT_EQ(drive.List("elsewhere"),
            (std::vector<std::string>{"made.hsc", "scores.hsc"}));
}

TEST_F(DosFiles, ALockExcludesASecondRunningCopy) {
  drive.Write("MORLEX.HSC", "x");
  // The child opens the file for itself and passes the result back as its exit status. It leaves
  // with _exit so that it runs none of the test program's exit handlers and flushes no output
  // buffered before the fork. A child killed by a signal counts as not having got the lock.
  const auto lockedInChild = [] {
    const pid_t child = fork();
    if (child == 0) {
      const int handle = pc::OpenFile("MORLEX.HSC", FileMode::Random);
      _exit(pc::LockFile(handle) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  };
  const int handle = pc::OpenFile("MORLEX.HSC", FileMode::Random);
  ASSERT_TRUE(pc::LockFile(handle));
  EXPECT_FALSE(lockedInChild());
  pc::CloseFile(handle);
  // The same attempt has to succeed once the parent has closed its handle, which shows that the
  // first refusal came from the lock and not from the child's setup.
  EXPECT_TRUE(lockedInChild());
}

TEST_F(DosFiles, PathsResolveWithoutRegardToCase) {
  drive.Write("Games/Puzzle/Morlex.Fnt", "font");
  // Three names that differ only in case, for the choice among several matches. In byte order
  // capitals sort first: BOTH, Both, both.
  drive.Write("Games/Puzzle/both", "lower");
  drive.Write("Games/Puzzle/BOTH", "upper");
  drive.Write("Games/Puzzle/Both", "mixed");
  // Paths without a leading backslash start here, including those with only a drive letter, such
  // as C:PUZZLE.
  pc::SetDosCurrentDirectory(drive.Host("Games"));
  struct Case {
    const char* dosPath;
    const char* hostPath;  // "" when it cannot be resolved
  };
  // From Games the first ".." reaches the root of the drive and the second stays there, so
  // "..\\..\\GAMES" is still found. "bOTH" matches no file exactly and falls to BOTH, the first in
  // order. Another drive, a missing directory and a path that ends in a backslash give no host
  // path.
  const Case cases[] = {
      {"C:\\GAMES\\PUZZLE\\MORLEX.FNT", "Games/Puzzle/Morlex.Fnt"},
      {"c:\\games\\puzzle\\morlex.fnt", "Games/Puzzle/Morlex.Fnt"},
      {"C:/Games/Puzzle/Morlex.Fnt", "Games/Puzzle/Morlex.Fnt"},
      {"PUZZLE\\MORLEX.FNT", "Games/Puzzle/Morlex.Fnt"},
      {"C:PUZZLE\\MORLEX.FNT", "Games/Puzzle/Morlex.Fnt"},
      {"\\GAMES\\.\\PUZZLE\\MORLEX.FNT", "Games/Puzzle/Morlex.Fnt"},
      {"..\\..\\GAMES\\PUZZLE\\..\\PUZZLE\\MORLEX.FNT",
       "Games/Puzzle/Morlex.Fnt"},
      // The exact spelling first, else the first in sorted order.
      {"PUZZLE\\both", "Games/Puzzle/both"},
      {"PUZZLE\\Both", "Games/Puzzle/Both"},
      {"PUZZLE\\bOTH", "Games/Puzzle/BOTH"},
      // A missing file keeps the spelling it was asked for.
      {"PUZZLE\\New.Hsc", "Games/Puzzle/New.Hsc"},
      {"C:\\NOWHERE\\MORLEX.FNT", ""},
      {"D:\\GAMES\\PUZZLE\\MORLEX.FNT", ""},
      {"C:\\GAMES\\PUZZLE\\", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const std::string expected =
        *c.hostPath == '\0' ? "" : drive.Host(c.hostPath);
    EXPECT_EQ(pc::HostPathOf(c.dosPath), expected) << c.dosPath;
  }
  const int handle = pc::OpenFile("puzzle\\MORLEX.FNT", FileMode::Input);
  EXPECT_EQ(ReadAll(handle), "font");
  pc::CloseFile(handle);
}

// A spelling found once is remembered; the file it named going away, or a
// new file of that name, is seen on the next open.
TEST_F(DosFiles, PathsFollowFilesThatAreRenamedOrReplaced) {
  drive.Write("games/morlex.hsc", "first");
  EXPECT_EQ(pc::HostPathOf("C:\\GAMES\\MORLEX.HSC"),
            drive.Host("games/morlex.hsc"));
  // The rename goes straight to the host, so nothing tells the pc:: code that the spelling it has
  // just found is out of date.
  ASSERT_EQ(rename(drive.Host("games/morlex.hsc").c_str(),
                   drive.Host("games/Morlex.Hsc").c_str()),
            0);
  EXPECT_EQ(pc::HostPathOf("C:\\GAMES\\MORLEX.HSC"),
            drive.Host("games/Morlex.Hsc"));
  ASSERT_EQ(unlink(drive.Host("games/Morlex.Hsc").c_str()), 0);
  EXPECT_EQ(pc::HostPathOf("C:\\GAMES\\MORLEX.HSC"),
            drive.Host("games/MORLEX.HSC"))
      << "a missing file keeps the spelling it was asked for";
  // The previous lookup answered MORLEX.HSC for a missing file. That answer must not stick, or
  // this file in yet another spelling would not be found.
  drive.Write("games/morlex.HSC", "second");
  const int handle = pc::OpenFile("C:\\GAMES\\MORLEX.HSC", FileMode::Input);
  EXPECT_EQ(ReadAll(handle), "second");
  pc::CloseFile(handle);
}

TEST_F(InstalledDosFiles, ReplacingGoesToThePlayersDirectory) {
  ASSERT_TRUE(pc::ReplaceFile(Dos("MORLEX.HSC"), "replaced", 8));
  EXPECT_EQ(Overlay("morlex.hsc"), "replaced");
  EXPECT_EQ(drive.Read("usr/share/morlex/morlex.hsc"), "installed scores");
  // The second replacement finds a player's copy already there. The listing at the end must still
  // show one file, spelled like the installed one, with no temporary beside it.
  ASSERT_TRUE(pc::ReplaceFile(Dos("MORLEX.HSC"), "again", 5));
  const int handle = pc::OpenFile(Dos("MORLEX.HSC"), FileMode::Input);
  EXPECT_EQ(ReadAll(handle), "again");
  pc::CloseFile(handle);
  EXPECT_EQ(drive.List("home/.local/share/morlex"),
            std::vector<std::string>{"morlex.hsc"});
}

}  // namespace
