// The DOS module's host files on Windows: paths with drive letters and
// shares, names beyond any code page, the lock between two opens and two
// copies of the program, whole-file replacement while the file is open, and
// a program killed while it replaces the file, which leaves the old file or
// the new one.
// clang-format off: before the headers that build on its types.
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos/host_files.h"
#include "support/temp_directory.h"

namespace {

namespace hf = pc::host_files;

// A child copy of this program, started with this variable naming a file,
// replaces that file whole, again and again, until it is killed; with it
// naming a file and "lock", it takes the file's lock and says whether it
// got it in its exit status.
constexpr char kChildVariable[] = "MORLEX_HOST_FILES_CHILD";

std::string Bytes(char fill) { return std::string(1260, fill); }

std::string ReadAll(const std::string& path) {
  const hf::File file =
      hf::Open(path, hf::Access::Read, hf::Creation::Existing);
  std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
  bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
  return bytes;
}

// The child's work, before the tests run; it never returns to them.
[[maybe_unused]] const bool childRan = [] {
  const char* target = std::getenv(kChildVariable);
  if (!target) return false;
  std::string path = target;
  if (path.ends_with("|lock")) {
    path.resize(path.size() - 5);
    const hf::File file =
        hf::Open(path, hf::Access::ReadWrite, hf::Creation::Existing);
    std::_Exit(file.TryLock() == hf::LockResult::Taken ? 0 : 1);
  }
  for (char fill = 'a';; fill = fill == 'a' ? 'b' : 'a') {
    const std::string bytes = Bytes(fill);
    if (hf::ReplaceWhole(path, bytes.data(), bytes.size()) != hf::Error::None)
      std::_Exit(2);
  }
}();

// Starts this program as a child with kChildVariable set to `value`.
PROCESS_INFORMATION StartChild(const std::string& value) {
  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  SetEnvironmentVariableA(kChildVariable, value.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  std::wstring commandLine = L"\"" + std::wstring(program) + L"\"";
  const BOOL started =
      CreateProcessW(program, commandLine.data(), nullptr, nullptr, FALSE, 0,
                     nullptr, nullptr, &startup, &child);
  SetEnvironmentVariableA(kChildVariable, nullptr);
  EXPECT_TRUE(started);
  return child;
}

DWORD WaitForChild(const PROCESS_INFORMATION& child) {
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(child.hProcess, &status);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  return status;
}

TEST(WindowsHostFiles, RootsAreDrivesSharesAndTheCurrentDrivesRoot) {
  struct Case {
    const char* path;
    std::size_t root;
  };
  const Case cases[] = {
      {"C:\\games\\morlex", 3},
      {"c:/games", 3},
      {"Z:\\", 3},
      {"\\\\server\\share\\games", 15},
      {"\\\\server\\share", 14},
      {"\\games", 1},
      {"games\\morlex", 0},
      {"C:games", 0},
      {"", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(hf::RootLength(c.path), c.root) << c.path;
  EXPECT_TRUE(hf::IsSeparator('\\'));
  EXPECT_TRUE(hf::IsSeparator('/'));
  EXPECT_EQ(hf::Separator(), '\\');
}

// A player's folder may be named in any script: the names go to Windows in
// UTF-16 and come back in UTF-8.
TEST(WindowsHostFiles, NamesOutsideAnyCodePageWork) {
  const support::TempDirectory drive;
  const std::string folder = drive.Host("") + "\\Jürgen Ægir 日本語 ÿ";
  ASSERT_EQ(hf::MakeDirectory(folder), hf::Error::None);
  EXPECT_EQ(hf::MakeDirectory(folder), hf::Error::Exists);
  EXPECT_TRUE(hf::IsWritableDirectory(folder));
  const std::string path = folder + "\\MORLEX.HSC";
  {
    const hf::File file =
        hf::Open(path, hf::Access::ReadWrite, hf::Creation::New);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.WriteAt(4, "ab", 2));
    EXPECT_TRUE(file.Flush());
    EXPECT_EQ(file.Size(), 6);
  }
  EXPECT_EQ(ReadAll(path), std::string("\0\0\0\0ab", 6));
  const hf::Status status = hf::StatusOf(path, true);
  EXPECT_EQ(status.kind, hf::Kind::Regular);
  EXPECT_EQ(status.size, 6);
  std::vector<hf::Entry> entries;
  ASSERT_TRUE(hf::ListDirectory(drive.Host(""), entries));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "Jürgen Ægir 日本語 ÿ");
  EXPECT_EQ(entries[0].kind, hf::Kind::Directory);
  EXPECT_TRUE(
      hf::RealPath(path).ends_with("\\Jürgen Ægir 日本語 ÿ\\MORLEX.HSC"))
      << hf::RealPath(path);
  EXPECT_EQ(hf::Remove(path), hf::Error::None);
  EXPECT_EQ(hf::StatusOf(path, true).kind, hf::Kind::Missing);
}

// What only a file may be opened as: a folder, and the devices whose names
// Windows keeps in every folder.
TEST(WindowsHostFiles, FoldersAndDevicesAreNotFiles) {
  const support::TempDirectory drive;
  hf::Error error = hf::Error::None;
  EXPECT_FALSE(
      hf::Open(drive.Host(""), hf::Access::Read, hf::Creation::Existing, &error)
          .IsOpen());
  EXPECT_EQ(error, hf::Error::NotAFile);
  EXPECT_FALSE(hf::Open(drive.Host("") + "\\NUL", hf::Access::ReadWrite,
                        hf::Creation::IfMissing, &error)
                   .IsOpen());
  EXPECT_EQ(error, hf::Error::NotAFile);
  EXPECT_EQ(hf::Remove(drive.Host("")), hf::Error::NotAFile);
}

// Windows' locks are mandatory: the lock lies past the data, so that the
// other opens still read and write while one holds it, and it keeps out
// every other open that asks for it, in this program or another.
TEST(WindowsHostFiles, TheLockKeepsOutOtherOpensAndCopiesButNotTheirData) {
  const support::TempDirectory drive;
  const std::string path = drive.Write("MORLEX.HSC", Bytes('a'));
  const hf::File holder =
      hf::Open(path, hf::Access::ReadWrite, hf::Creation::Existing);
  const hf::File other =
      hf::Open(path, hf::Access::ReadWrite, hf::Creation::Existing);
  ASSERT_EQ(holder.TryLock(), hf::LockResult::Taken);
  EXPECT_EQ(other.TryLock(), hf::LockResult::Busy);
  EXPECT_EQ(WaitForChild(StartChild(path + "|lock")), 1u)
      << "another copy took the lock that this one holds";
  char byte = 0;
  EXPECT_EQ(other.ReadAt(10, &byte, 1), 1u);
  EXPECT_TRUE(other.WriteAt(10, "b", 1));
  holder.Unlock();
  EXPECT_EQ(other.TryLock(), hf::LockResult::Taken);
  other.Unlock();
  EXPECT_EQ(WaitForChild(StartChild(path + "|lock")), 0u)
      << "the lock was not let go";
}

// The replacement takes the file's name while the game still has the old
// file open; those handles keep reading the old bytes, and nothing is left
// beside the file. A read-only file stays as it is.
TEST(WindowsHostFiles, AReplacementTakesTheNameWhileTheOldFileIsOpen) {
  const support::TempDirectory drive;
  const std::string path = drive.Write("MORLEX.HSC", Bytes('a'));
  hf::File old = hf::Open(path, hf::Access::Read, hf::Creation::Existing);
  ASSERT_TRUE(old.IsOpen());
  const std::string fresh = Bytes('b');
  ASSERT_EQ(hf::ReplaceWhole(path, fresh.data(), fresh.size()),
            hf::Error::None);
  EXPECT_EQ(ReadAll(path), fresh);
  std::string seen(4, '\0');
  EXPECT_EQ(old.ReadAt(0, seen.data(), seen.size()), 4u);
  EXPECT_EQ(seen, "aaaa");
  // Windows shows a file that is to go while a handle is open on it, until
  // that handle closes.
  old.Close();
  std::vector<hf::Entry> entries;
  ASSERT_TRUE(hf::ListDirectory(drive.Host(""), entries));
  EXPECT_EQ(entries.size(), 1u) << entries.back().name;

  const std::string kept = drive.Write("KEPT.HSC", Bytes('k'));
  SetFileAttributesW(std::filesystem::path(kept).c_str(),
                     FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(hf::ReplaceWhole(kept, fresh.data(), fresh.size()),
            hf::Error::Denied);
  EXPECT_EQ(ReadAll(kept), Bytes('k'));
  SetFileAttributesW(std::filesystem::path(kept).c_str(),
                     FILE_ATTRIBUTE_NORMAL);
}

// A child replaces the file whole again and again and is killed at a random
// moment: the file is then one of the two whole versions, never a mix,
// never short, never gone.
TEST(WindowsHostFiles, AKillWhileReplacingLeavesTheOldOrTheNewFile) {
  const support::TempDirectory drive;
  const std::string path = drive.Write("MORLEX.HSC", Bytes('a'));
  std::mt19937 random(20240611);
  for (int trial = 0; trial < 20; ++trial) {
    const PROCESS_INFORMATION child = StartChild(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(
        std::uniform_int_distribution<int>(20, 120)(random)));
    TerminateProcess(child.hProcess, 9);
    EXPECT_EQ(WaitForChild(child), 9u)
        << "trial " << trial << ": the child stopped by itself";
    const std::string bytes = ReadAll(path);
    EXPECT_TRUE(bytes == Bytes('a') || bytes == Bytes('b'))
        << "trial " << trial << ": " << bytes.size() << " bytes, neither whole";
  }
}

}  // namespace
