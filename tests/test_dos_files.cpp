/*
 * Runs the pc:: file calls against a scratch drive and checks handles, bytes, line reading, locks
 * and the place on the host where each write lands. The tests on DosFiles use a plain drive, which
 * they fill or inspect directly through drive. Those on InstalledDosFiles use a game installed
 * under usr/share/morlex, with the player's own copies under home. A file that has been opened but
 * not yet written may exist only in memory, so many tests check both what a handle reports and
 * what the drive holds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "support/dos_files.h"

namespace {

using pc::FileMode;
using support::DosFiles;
using support::InstalledDosFiles;
using support::ReadAll;

// Reads until ReadLine reports failure, so the handle is left at end of file, which the caller
// then checks.
std::vector<std::string> ReadLines(int handle) {
  std::vector<std::string> lines;
  std::string line;
  while (pc::ReadLine(handle, line)) lines.push_back(line);
  return lines;
}

TEST_F(DosFiles, OpeningAMissingFileCreatesItEmpty) {
  // In the game's data directory (it holds the font) the open itself puts
  // the empty file on the disk; anywhere else the file waits in memory for
  // its first write, so that looking for a file writes nothing there.
  struct Case {
    bool inDataDirectory;
    bool onDiskBeforeWrite;
  };
  // The plain directory has to come first: the font written for the second case stays on the drive
  // and would turn every later pass into the data directory case.
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.inDataDirectory ? "data directory" : "elsewhere");
    if (c.inDataDirectory) drive.Write("MORLEX.FNT", "0");
    for (const FileMode mode : {FileMode::Random, FileMode::Binary}) {
      const int created = pc::OpenFile("C:\\NEW.DAT", mode);
      ASSERT_NE(created, 0);
      EXPECT_EQ(pc::FileLength(created), 0);
      EXPECT_EQ(drive.Exists("NEW.DAT"), c.onDiskBeforeWrite);

      // Input mode never creates a file, so a handle here proves that the created file counts as
      // existing even while it is only in memory. The lower-case name must find it too.
      const int again = pc::OpenFile("new.dat", FileMode::Input);
      ASSERT_NE(again, 0) << "later opens see the created file";
      EXPECT_EQ(pc::FileLength(again), 0);
      EXPECT_TRUE(pc::AtEndOfFile(again));

      // Writing at offset 2 of an empty file fills the gap with zeros: two NULs and "ab" make 4
      // bytes. Both handles were opened before the file had content, so the second must see the
      // write made through the first.
      ASSERT_TRUE(pc::WriteFileAt(created, 2, "ab", 2));
      EXPECT_EQ(drive.Read("NEW.DAT"), std::string("\0\0ab", 4));
      EXPECT_EQ(ReadAll(again), std::string("\0\0ab", 4))
          << "every open handle follows the file onto the disk";
      pc::CloseFile(created);
      pc::CloseFile(again);
      // Deleting puts the drive back to having no such file, which the next mode's pass relies on.
      ASSERT_TRUE(pc::DeleteFile("NEW.DAT"));
      EXPECT_FALSE(drive.Exists("NEW.DAT"));
    }
  }
}

TEST_F(DosFiles, ACreatedFileThatIsDeletedUnwrittenLeavesNoTrace) {
  // With no font on the drive this is not the data directory, so the file is only in memory.
  // DeleteFile must still find it there and report success, and the next Input open must fail.
  pc::CloseFile(pc::OpenFile("MORLEX.FNT", FileMode::Random));
  EXPECT_TRUE(pc::DeleteFile("MORLEX.FNT"));
  EXPECT_EQ(pc::OpenFile("MORLEX.FNT", FileMode::Input), 0);
  EXPECT_EQ(drive.List(""), std::vector<std::string>{"home"});
}

TEST_F(DosFiles, InputOnAMissingFileFails) {
  EXPECT_EQ(pc::OpenFile("MISSING.TXT", FileMode::Input), 0);
  EXPECT_FALSE(drive.Exists("MISSING.TXT"));
  // A failed open must not keep a slot in the handle table.
  EXPECT_EQ(pc::OpenFileCount(), 0);
}

// ReadFileAt fills the whole buffer whatever the offset, and returns only the count that came from
// the file. Reading 5 bytes at offset 1 of "abc" gives "bc" and three NULs, and returns 2. A
// negative offset counts as outside the file.
TEST_F(DosFiles, ReadsPastTheEndGiveZeroBytes) {
  drive.Write("data.bin", "abc");
  const int handle = pc::OpenFile("DATA.BIN", FileMode::Binary);
  struct Case {
    std::int64_t offset;
    std::size_t n;
    std::string bytes;
    std::size_t fromFile;
  };
  const Case cases[] = {
      {0, 3, "abc", 3},
      {1, 5, std::string("bc\0\0\0", 5), 2},
      {3, 2, std::string("\0\0", 2), 0},
      {1000, 2, std::string("\0\0", 2), 0},
      {-1, 2, std::string("\0\0", 2), 0},
  };
  for (const Case& c : cases) {
    // Filled with 'x' so that the zeros have to come from ReadFileAt and not from a fresh buffer.
    std::string buffer(c.n, 'x');
    EXPECT_EQ(pc::ReadFileAt(handle, c.offset, buffer.data(), c.n), c.fromFile)
        << c.offset;
    EXPECT_EQ(buffer, c.bytes) << c.offset;
  }
  pc::CloseFile(handle);
}

// A CR takes a directly following LF with it; otherwise each ends a line alone. So "a\r\r\nb" is
// "a", an empty line ended by CR LF, then "b". A NUL is an ordinary byte, and a line end at the
// very end of the file starts no further line.
TEST_F(DosFiles, TextLinesEndInCrLfLfOrCrAndKeepEveryOtherByte) {
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  };
  // After 4095 characters the CR sits at offset 4095 and the LF at 4096, on either side of a
  // 4096-byte boundary.
  const std::string longLine(4095, 'x');
  const Case cases[] = {
      {"one\r\ntwo\r\n", {"one", "two"}},
      {"one\ntwo\n", {"one", "two"}},
      {"one\rtwo\r", {"one", "two"}},
      {"last line without end", {"last line without end"}},
      {"a\r\r\nb", {"a", "", "b"}},
      {"\n\r\n\r", {"", "", ""}},
      {std::string("nul\0inside\n\0", 12),
       {std::string("nul\0inside", 10), std::string("\0", 1)}},
      {"\t tabs and blanks  \n", {"\t tabs and blanks  "}},
      {"", {}},
      // A CR LF split across the reader's chunks is still one line end.
      {longLine + "\r\nnext", {longLine, "next"}},
      {std::string(10000, 'y') + "\n", {std::string(10000, 'y')}},
  };
  for (const Case& c : cases) {
    drive.Write("TEXT.TXT", c.bytes);
    const int handle = pc::OpenFile("TEXT.TXT", FileMode::Input);
    ASSERT_NE(handle, 0);
    EXPECT_EQ(ReadLines(handle), c.lines) << c.bytes.substr(0, 30);
    EXPECT_TRUE(pc::AtEndOfFile(handle));
    pc::CloseFile(handle);
  }
}

// AtEndOfFile turns true as soon as the last line has been read, not after a failed read, so a
// loop that tests it first gets exactly two lines here.
TEST_F(DosFiles, EndOfFileComesAfterTheLastLine) {
  drive.Write("TWO.TXT", "a\r\nb\r\n");
  const int handle = pc::OpenFile("TWO.TXT", FileMode::Input);
  std::string line;
  EXPECT_FALSE(pc::AtEndOfFile(handle));
  pc::ReadLine(handle, line);
  EXPECT_FALSE(pc::AtEndOfFile(handle));
  pc::ReadLine(handle, line);
  EXPECT_TRUE(pc::AtEndOfFile(handle));
  // The failed read also clears the string, which still held "b" from the line before.
  EXPECT_FALSE(pc::ReadLine(handle, line));
  EXPECT_EQ(line, "");
  pc::CloseFile(handle);
}

// The two modes that create a missing file do not create a missing directory for it, and neither
// does ReplaceFile.
TEST_F(DosFiles, NothingOpensOrIsCreatedWhereTheDirectoryIsMissing) {
  for (const FileMode mode :
       {FileMode::Random, FileMode::Binary, FileMode::Input})
    EXPECT_EQ(pc::OpenFile("C:\\NOWHERE\\X.DAT", mode), 0);
  EXPECT_FALSE(pc::ReplaceFile("C:\\NOWHERE\\X.DAT", "x", 1));
  EXPECT_FALSE(drive.Exists("NOWHERE"));
}

// Numbering starts at 1 because 0 reports a failed open. A closed number is reused before higher
// ones: with 1 and 3 still open, the next open gets 2.
TEST_F(DosFiles, HandlesAreTheLowestFreeNumbersOfABoundedTable) {
  drive.Write("A.TXT", "a");
  EXPECT_EQ(pc::OpenFile("A.TXT", FileMode::Input), 1);
  EXPECT_EQ(pc::OpenFile("A.TXT", FileMode::Input), 2);
  EXPECT_EQ(pc::OpenFile("A.TXT", FileMode::Input), 3);
  pc::CloseFile(2);
  EXPECT_EQ(pc::OpenFile("A.TXT", FileMode::Input), 2);
  int last = 0;
  // Fills the table until an open fails. The bound of 10000 ends the test if the table turns out
  // to have no limit.
  while (true) {
    const int handle = pc::OpenFile("A.TXT", FileMode::Input);
    if (handle == 0) break;
    last = handle;
    ASSERT_LT(last, 10000);
  }
  // Numbers 1 to last are all taken at this point, so the count of open files equals the highest
  // handle.
  EXPECT_EQ(pc::OpenFileCount(), last);
  pc::CloseFile(last);
  EXPECT_EQ(pc::OpenFile("A.TXT", FileMode::Input), last);
}

// No file is open here, so each number is unknown to the table. Reads still zero the caller's
// buffer, and AtEndOfFile answers true, so a loop that reads until the end stops at once.
TEST_F(DosFiles, ClosedAndUnknownHandlesDoNothing) {
  for (const int handle : {0, -1, 5, 100000}) {
    char byte = 'x';
    std::string line = "x";
    EXPECT_EQ(pc::FileLength(handle), 0);
    EXPECT_EQ(pc::ReadFileAt(handle, 0, &byte, 1), 0u);
    EXPECT_EQ(byte, '\0');
    EXPECT_FALSE(pc::WriteFileAt(handle, 0, "a", 1));
    EXPECT_FALSE(pc::ReadLine(handle, line));
    EXPECT_TRUE(pc::AtEndOfFile(handle));
    EXPECT_FALSE(pc::LockFile(handle));
    pc::CloseFile(handle);
  }
}

// Writing "ab" at 3 overwrites in place. Writing "z" at 11 goes one past the 10-byte end, so
// offset 10 becomes NUL and the file grows to 12 bytes. The refused writes, at a negative offset
// or through an Input handle, must leave those 12 bytes as they are.
TEST_F(DosFiles, WritesLandWhereTheyAreAskedAndInputFilesTakeNone) {
  drive.Write("REC.DAT", "0123456789");
  const int handle = pc::OpenFile("rec.dat", FileMode::Random);
  EXPECT_TRUE(pc::WriteFileAt(handle, 3, "ab", 2));
  EXPECT_TRUE(pc::WriteFileAt(handle, 11, "z", 1));
  EXPECT_FALSE(pc::WriteFileAt(handle, -1, "z", 1));
  pc::CloseFile(handle);
  EXPECT_EQ(drive.Read("REC.DAT"), std::string("012ab56789\0z", 12));

  const int input = pc::OpenFile("REC.DAT", FileMode::Input);
  EXPECT_FALSE(pc::WriteFileAt(input, 0, "x", 1));
  pc::CloseFile(input);
  EXPECT_EQ(drive.Read("REC.DAT"), std::string("012ab56789\0z", 12));
}

// The handle is opened while the file is only in memory, then ReplaceFile puts a file on the disk.
// The old handle has to read that file and write to it; one left on the memory copy would lose the
// "W".
TEST_F(DosFiles, ReplacingACreatedFileMovesItsOpenHandlesOntoTheDisk) {
  const int handle = pc::OpenFile("NEW.HSC", FileMode::Random);
  ASSERT_EQ(pc::FileLength(handle), 0);
  ASSERT_TRUE(pc::ReplaceFile("NEW.HSC", "whole", 5));
  EXPECT_EQ(ReadAll(handle), "whole");
  EXPECT_TRUE(pc::WriteFileAt(handle, 0, "W", 1));
  pc::CloseFile(handle);
  EXPECT_EQ(drive.Read("NEW.HSC"), "Whole");
}

TEST_F(DosFiles, HandlesOpenOnAReplacedFileSeeTheNewBytes) {
  drive.Write("MORLEX.HSC", "old bytes");
  const int random = pc::OpenFile("MORLEX.HSC", FileMode::Random);
  const int reader = pc::OpenFile("morlex.hsc", FileMode::Input);
  ASSERT_TRUE(pc::LockFile(random));
  ASSERT_TRUE(pc::ReplaceFile("MORLEX.HSC", "new", 3));
  EXPECT_EQ(ReadAll(random), "new");
  EXPECT_EQ(ReadAll(reader), "new");
  // Offset 3 is the end of the new contents, so "er" turns "new" into "newer". On the old nine
  // bytes the same write would have given a different result.
  EXPECT_TRUE(pc::WriteFileAt(random, 3, "er", 2));
  EXPECT_EQ(drive.Read("MORLEX.HSC"), "newer");
  const int second = pc::OpenFile("MORLEX.HSC", FileMode::Random);
  EXPECT_FALSE(pc::LockFile(second)) << "the lock moves with its handle";
  pc::CloseFile(random);
  pc::CloseFile(reader);
  pc::CloseFile(second);
}

// Locks belong to a handle, not to the program: two handles in the same process exclude each
// other, while asking again through the holder succeeds.
TEST_F(DosFiles, ALockExcludesASecondOpenOfTheFile) {
  drive.Write("MORLEX.HSC", "x");
  const int first = pc::OpenFile("MORLEX.HSC", FileMode::Random);
  const int second = pc::OpenFile("MORLEX.HSC", FileMode::Random);
  EXPECT_TRUE(pc::LockFile(first));
  EXPECT_TRUE(pc::LockFile(first)) << "a held lock is held";
  EXPECT_FALSE(pc::LockFile(second));
  pc::CloseFile(first);
  EXPECT_TRUE(pc::LockFile(second)) << "closing releases the lock";
  pc::CloseFile(second);
}

TEST_F(DosFiles, AHeldLockIsWaitedForOnTheMachineClock) {
  // Headless, the wait takes no real time and is the same every run: it
  // spends its whole bound in device waits and then gives up.
  host::headless::Reset();
  // The bound is one second of machine time. The 200 device waits expected below therefore take
  // 5000 microseconds each.
  pc::SetLockWaitMicros(1000000);
  drive.Write("MORLEX.HSC", "x");
  const int first = pc::OpenFile("MORLEX.HSC", FileMode::Random);
  const int second = pc::OpenFile("MORLEX.HSC", FileMode::Random);
  ASSERT_TRUE(pc::LockFile(first));
  // Clock and wait count are taken after the first lock, so that only the refused attempt is
  // measured.
  const std::int64_t before = host::NowMicros();
  const std::int64_t deviceWaits = host::headless::CountedWaits().device;
  EXPECT_FALSE(pc::LockFile(second));
  EXPECT_EQ(host::NowMicros() - before, 1000000);
  EXPECT_EQ(host::headless::CountedWaits().device - deviceWaits, 200);
  pc::CloseFile(first);
  pc::CloseFile(second);
}

// The lock is taken while there is no file on the disk to lock. The first write creates one, and
// the lock must hold there against a handle opened afterwards.
TEST_F(DosFiles, ALockOnACreatedFileHoldsOnceTheFileIsWritten) {
  const int first = pc::OpenFile("NEW.HSC", FileMode::Random);
  EXPECT_TRUE(pc::LockFile(first));
  ASSERT_TRUE(pc::WriteFileAt(first, 0, "x", 1));
  const int second = pc::OpenFile("NEW.HSC", FileMode::Random);
  EXPECT_FALSE(pc::LockFile(second));
  pc::CloseFile(first);
  pc::CloseFile(second);
}

// Dos() names a file in the installed directory, but the write ends up in the player's directory
// and nothing is added beside the installed files.
TEST_F(InstalledDosFiles, ANewFileGoesToThePlayersDirectory) {
  const int handle = pc::OpenFile(Dos("NEW.HSC"), FileMode::Random);
  ASSERT_NE(handle, 0);
  ASSERT_TRUE(pc::WriteFileAt(handle, 0, "record", 6));
  pc::CloseFile(handle);
  EXPECT_EQ(Overlay("NEW.HSC"), "record");
  EXPECT_FALSE(drive.Exists("usr/share/morlex/NEW.HSC"));

  const int again = pc::OpenFile(Dos("new.hsc"), FileMode::Input);
  EXPECT_EQ(ReadAll(again), "record") << "opens see the player's copy";
  pc::CloseFile(again);
}

TEST_F(InstalledDosFiles, ChangingAnInstalledFileCopiesItWholeFirst) {
  const int handle = pc::OpenFile(Dos("MORLEX.HSC"), FileMode::Random);
  EXPECT_EQ(ReadAll(handle), "installed scores");
  const int reader = pc::OpenFile(Dos("MORLEX.HSC"), FileMode::Input);
  // Only 4 bytes are written, yet the player's copy must hold all 16, so the installed contents
  // are copied before the change. The reader opened earlier has to move to the copy as well.
  ASSERT_TRUE(pc::WriteFileAt(handle, 0, "INST", 4));
  EXPECT_EQ(ReadAll(handle), "INSTalled scores");
  EXPECT_EQ(ReadAll(reader), "INSTalled scores");
  pc::CloseFile(handle);
  pc::CloseFile(reader);

  EXPECT_EQ(Overlay("morlex.hsc"), "INSTalled scores");
  EXPECT_EQ(drive.Read("usr/share/morlex/morlex.hsc"), "installed scores");
  const int again = pc::OpenFile(Dos("MORLEX.HSC"), FileMode::Random);
  EXPECT_EQ(ReadAll(again), "INSTalled scores");
  // Offset 15 is the last byte. "INST" must survive this write: a copy that already exists is
  // changed in place and not made again from the installed file.
  ASSERT_TRUE(pc::WriteFileAt(again, 15, "S", 1));
  pc::CloseFile(again);
  EXPECT_EQ(Overlay("morlex.hsc"), "INSTalled scoreS");
}

// Opening in a mode that permits writing is not enough to make a copy; the player's directory
// appears only with a first write.
TEST_F(InstalledDosFiles, FilesThatAreOnlyReadStayWhereTheyAre) {
  const int font = pc::OpenFile(Dos("MORLEX.FNT"), FileMode::Random);
  EXPECT_EQ(ReadAll(font), "font");
  pc::CloseFile(font);
  // A missing sound effect: the open creates it, nothing writes it.
  pc::CloseFile(pc::OpenFile(Dos("click.mrx"), FileMode::Binary));
  EXPECT_FALSE(drive.Exists("home/.local/share/morlex"));
  // The empty file made above stays known after its handle is closed, so even an Input open finds
  // it.
  EXPECT_NE(pc::OpenFile(Dos("click.mrx"), FileMode::Input), 0);
}

// ReplaceFile makes the player's copy and DeleteFile removes just that one, leaving the installed
// scores untouched.
TEST_F(InstalledDosFiles, DeletingRemovesThePlayersCopy) {
  ASSERT_TRUE(pc::ReplaceFile(Dos("MORLEX.HSC"), "mine", 4));
  EXPECT_TRUE(pc::DeleteFile(Dos("MORLEX.HSC")));
  EXPECT_FALSE(drive.Exists("home/.local/share/morlex/morlex.hsc"));
  EXPECT_EQ(drive.Read("usr/share/morlex/morlex.hsc"), "installed scores");
}

// Both places hold a score file, so the reads and writes show which is used: the one in the build
// directory, with the player's copy neither read nor changed.
TEST_F(InstalledDosFiles, AWritableDataDirectoryIgnoresTheOverlay) {
  drive.Write("build/data/morlex.hsc", "build scores");
  drive.Write("home/.local/share/morlex/morlex.hsc", "player scores");
  const int handle =
      pc::OpenFile("C:\\BUILD\\DATA\\MORLEX.HSC", FileMode::Random);
  EXPECT_EQ(ReadAll(handle), "build scores");
  ASSERT_TRUE(pc::WriteFileAt(handle, 0, "B", 1));
  pc::CloseFile(handle);
  EXPECT_EQ(drive.Read("build/data/morlex.hsc"), "Build scores");
  EXPECT_EQ(Overlay("morlex.hsc"), "player scores");
}

// With nowhere to put a copy, both ways of writing report failure and do not fall back to changing
// the installed file.
TEST_F(InstalledDosFiles, WithoutAPlayersDirectoryTheWriteFails) {
  pc::SetOverlayDirectory("");
  const int handle = pc::OpenFile(Dos("MORLEX.HSC"), FileMode::Random);
  EXPECT_FALSE(pc::WriteFileAt(handle, 0, "x", 1));
  pc::CloseFile(handle);
  EXPECT_FALSE(pc::ReplaceFile(Dos("NEW.HSC"), "x", 1));
  EXPECT_EQ(drive.Read("usr/share/morlex/morlex.hsc"), "installed scores");
}

}  // namespace
