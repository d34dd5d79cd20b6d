// The DOS module on host files that are not POSIX: the drive in memory,
// whose paths start at "M:\" and whose separator is '\', as a host with
// drive letters spells them. What the module promises the game holds there
// as it does on the disk: paths, the start-up's search, whole-file
// replacement, a full drive, the lock and the player's directory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/data_path.h"
#include "app/globals.h"
#include "platform/dos/dos.h"
#include "platform/dos/memory_drive.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "support/machine.h"

namespace {

namespace drive = pc::memory_drive;
using pc::FileMode;

// Takes the length from the open handle, so it shows what that handle sees now and not what the
// file held when it was opened. The result of the read is not checked; bytes it fails to deliver
// stay '?' and spoil the comparison.
std::string ReadAll(int handle) {
  std::string bytes(static_cast<std::size_t>(pc::FileLength(handle)), '?');
  pc::ReadFileAt(handle, 0, bytes.data(), bytes.size());
  return bytes;
}

// The drive and the DOS module's settings outlive a single test, so the drive is cleared both
// before and after each one.
class MemoryDrive : public ::testing::Test {
 protected:
  // The process starts in `directory`, as a program started from a folder.
  void StartIn(const std::string& directory) {
    // The directory must be current before FreshMachine, so that the DOS module starts out in it.
    // The settings follow FreshMachine, and a test that wants another value has to set it after
    // StartIn, which would otherwise put it back.
    drive::MakeDirectory(directory);
    drive::SetCurrentDirectory(directory);
    support::FreshMachine();
    pc::SetDataDirectoryCandidates({});
    pc::SetWideSearchEnabled(false);
    // With a bound of 0, a lock that is held elsewhere is refused at once, without any machine
    // time passing.
    pc::SetLockWaitMicros(0);
    pc::SetOverlayDirectory("");
  }
  void SetUp() override {
    drive::Clear();
    StartIn("");
  }
  void TearDown() override {
    pc::ResetDos();
    drive::Clear();
  }
};

TEST_F(MemoryDrive, DriveCIsTheRootOfTheProcesssDirectory) {
  drive::Write("Games/Morlex/Scores.dat", "x");
  StartIn("Games/Morlex");
  EXPECT_EQ(pc::DosCurrentDirectory(), "M:\\Games\\Morlex");
  struct Case {
    const char* driveRoot;  // "" for the default
    const char* host;
    const char* dos;
  };
  // A host path outside the drive's root has no DOS path and gives "". A root may be written with
  // or without its final separator. "M:\GamesToo" begins with the text "M:\Games" but is not
  // inside that folder, so comparing the leading characters alone would be wrong.
  for (const Case c : {Case{"", "M:\\", "C:\\"},
                       Case{"", "M:\\Games\\Morlex", "C:\\Games\\Morlex"},
                       Case{"M:\\Games\\", "M:\\Games\\Morlex", "C:\\Morlex"},
                       Case{"M:\\Games", "M:\\Games", "C:\\"},
                       Case{"M:\\Games", "M:\\Other", ""},
                       Case{"M:\\Games", "M:\\GamesToo", ""}}) {
    SCOPED_TRACE(std::string(c.driveRoot) + " " + c.host);
    pc::SetDriveRoot(c.driveRoot);
    EXPECT_EQ(pc::DosPathOf(c.host), c.dos);
  }
  pc::SetDriveRoot("");
  // This takes a host path, although it sets the DOS directory. The relative name below starts
  // from it: "..\New.dat" climbs from Morlex to Games, and since no such file exists, its name
  // stays as given.
  pc::SetDosCurrentDirectory("M:\\Games\\Morlex");
  EXPECT_EQ(pc::HostPathOf("c:\\games\\MORLEX\\scores.DAT"),
            "M:\\Games\\Morlex\\Scores.dat")
      << "found without regard to case, spelt as the host spells it";
  EXPECT_EQ(pc::HostPathOf("..\\New.dat"), "M:\\Games\\New.dat");
  EXPECT_EQ(pc::HostPathOf("D:\\New.dat"), "") << "only drive C: exists";
}

// A font in the starting folder leaves dataPath empty. One elsewhere is found by the wide search,
// and dataPath becomes its folder as a DOS path in capitals, with a final backslash.
TEST_F(MemoryDrive, TheStartUpFindsItsFontOnTheDrive) {
  struct Case {
    const char* start;
    const char* font;
    const char* dataPath;
  };
  for (const Case c :
       {Case{"Games/Morlex", "Games/Morlex/MORLEX.FNT", ""},
        Case{"Start", "Apps/Morlex/MORLEX.FNT", "C:\\APPS\\MORLEX\\"}}) {
    SCOPED_TRACE(c.start);
    // Both rows run within one SetUp; without this the second search could find the first row's
    // font.
    drive::Clear();
    drive::Write(c.font, "font");
    StartIn(c.start);
    pc::SetWideSearchEnabled(true);
    EXPECT_EQ(support::RunScripted("", DetectDataPath),
              support::RunEnd::Returned);
    EXPECT_EQ(support::TextRow(0), " Detecting working directory...[OK]");
    EXPECT_EQ(dataPath, c.dataPath);
  }
}

// The reader is opened before the replacement and must then see the new length as well as the new
// bytes. Had it kept the old length of 9, ReadAll would return nine characters instead of "new".
TEST_F(MemoryDrive, ReplacingAFileIsOneStepThatOpenHandlesSee) {
  drive::Write("Data/SCORES.DAT", "old bytes");
  const int reader = pc::OpenFile("C:\\DATA\\SCORES.DAT", FileMode::Input);
  ASSERT_TRUE(pc::ReplaceFile("C:\\DATA\\SCORES.DAT", "new", 3));
  EXPECT_EQ(drive::Read("Data/SCORES.DAT"), "new");
  EXPECT_EQ(ReadAll(reader), "new");
  EXPECT_EQ(drive::List("Data"), std::vector<std::string>{"SCORES.DAT"})
      << "nothing is left beside the file";
  pc::CloseFile(reader);
}

TEST_F(MemoryDrive, AFullDriveFailsTheChangeAndKeepsWhatWasThere) {
  drive::Write("SCORES.DAT", "0123456789");
  // Set once the file's 10 bytes are stored, this leaves room for two more. The 13-byte
  // replacement is too big; the later write of 2 bytes at offset 10 ends exactly at 12, and one
  // more byte fails. That write would also fail if the refused replacement still took up room.
  drive::SetCapacity(12);
  EXPECT_FALSE(pc::ReplaceFile("SCORES.DAT", "a longer file", 13));
  EXPECT_EQ(drive::Read("SCORES.DAT"), "0123456789");
  EXPECT_EQ(drive::List(""), std::vector<std::string>{"SCORES.DAT"});

  const int handle = pc::OpenFile("SCORES.DAT", FileMode::Random);
  EXPECT_TRUE(pc::WriteFileAt(handle, 10, "ab", 2)) << "it fits exactly";
  EXPECT_FALSE(pc::WriteFileAt(handle, 12, "c", 1));
  pc::CloseFile(handle);
  EXPECT_EQ(drive::Read("SCORES.DAT"), "0123456789ab");
}

TEST_F(MemoryDrive, ALockExcludesOtherOpensAndIsWaitedForOnTheMachineClock) {
  // The host files only try the lock; the DOS module waits for it in steps
  // of 5 ms of machine time, up to its bound.
  drive::Write("SCORES.DAT", "x");
  const int first = pc::OpenFile("SCORES.DAT", FileMode::Random);
  const int second = pc::OpenFile("SCORES.DAT", FileMode::Random);
  ASSERT_TRUE(pc::LockFile(first));
  // The number of waits is the bound divided by 5000, rounded up: 0 gives none, 4999 and 5000 give
  // one, 250000 gives 50. The time passed must equal the bound exactly, so a last step that would
  // overrun it is cut short, as with 4999.
  for (const std::int64_t bound : {0, 4999, 5000, 250000}) {
    SCOPED_TRACE(bound);
    pc::SetLockWaitMicros(bound);
    const std::int64_t start = host::NowMicros();
    const std::int64_t waits = host::headless::CountedWaits().device;
    EXPECT_FALSE(pc::LockFile(second));
    EXPECT_EQ(host::NowMicros() - start, bound);
    EXPECT_EQ(host::headless::CountedWaits().device - waits,
              (bound + 4999) / 5000);
  }
  pc::CloseFile(first);
  EXPECT_TRUE(pc::LockFile(second)) << "closing releases the lock";
  pc::CloseFile(second);
}

// The test never creates the player's directory; the first change has to. Files land there under
// their bare names, without the folders they had in the DOS path.
TEST_F(MemoryDrive, AReadOnlyDataDirectorySendsChangesToThePlayersDirectory) {
  drive::Write("Program/Data/SCORES.DAT", "installed");
  drive::SetReadOnly("Program/Data", true);
  pc::SetOverlayDirectory("M:\\Users\\Ann\\Morlex");
  const int handle =
      pc::OpenFile("C:\\PROGRAM\\DATA\\SCORES.DAT", FileMode::Random);
  // Only two bytes are written, yet the player's copy must read "INstalled", so the installed
  // contents have to be copied before the write lands.
  ASSERT_TRUE(pc::WriteFileAt(handle, 0, "IN", 2));
  pc::CloseFile(handle);
  EXPECT_EQ(drive::Read("Users/Ann/Morlex/SCORES.DAT"), "INstalled");
  ASSERT_TRUE(pc::ReplaceFile("C:\\PROGRAM\\DATA\\NEW.DAT", "new", 3));
  EXPECT_EQ(drive::Read("Users/Ann/Morlex/NEW.DAT"), "new");
  EXPECT_EQ(drive::Read("Program/Data/SCORES.DAT"), "installed");
  EXPECT_EQ(drive::List("Program/Data"),
            std::vector<std::string>{"SCORES.DAT"});
}

}  // namespace
