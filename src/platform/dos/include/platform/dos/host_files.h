// The host's files as the DOS module reaches them. One implementation per
// kind of host is linked into each program:
// src/platform/dos/posix/host_files_posix.cpp (Linux and the browser),
// src/platform/dos/memory/host_files_memory.cpp (a drive that lives in memory,
// for the fuzz targets and its own tests), and whatever other host a program is
// built for. Nothing here is chosen at run time.
//
// Paths are the host's own and need not start at '/': a host roots them as
// it does ("/home/ann", "Z:\games") and the DOS module splits and joins them
// only through RootLength, IsSeparator and Separator. Every call takes a
// path that the host can use as it stands; none of them keeps a current
// directory of its own or changes the process's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc::host_files {

// How a host spells its paths. RootLength is the length of the root that
// begins a path ("/" gives 1, "Z:\" 3), 0 for a relative path; IsSeparator
// tells the characters that end a component; Separator is the one that
// joins them.
std::size_t RootLength(std::string_view path);
bool IsSeparator(char c);
char Separator();

// Why a call failed. Denied covers everything a player's permissions or a
// read-only medium refuse; NotAFile is a directory, device or pipe where a
// file was asked for.
enum class Error { None, Missing, Denied, Exists, NotAFile, Full, Other };

enum class Kind { Missing, Regular, Directory, Link, Other };

// What tells two names of one file apart from two files: equal for the
// same file however it is reached, while it exists.
struct Identity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  bool operator==(const Identity&) const = default;
};

struct Status {
  Kind kind = Kind::Missing;
  std::int64_t size = 0;
  Identity identity;
};

// The entry at `path`: with `followLinks` what a link leads to (Missing when
// it leads nowhere), else the link itself.
Status StatusOf(const std::string& path, bool followLinks);
// Where the link at `path` points, as it was written (it may be relative to
// the link's directory); "" when `path` is not a link.
std::string LinkTarget(const std::string& path);
// The path without links, "." or "..", spelt as the host spells it; ""
// when it does not exist.
std::string RealPath(const std::string& path);
// The process's working directory, "" when the host cannot tell.
std::string CurrentDirectory();
// The running program's own file, "" when the host cannot tell.
std::string ProgramFile();

// Whether files can be created, replaced and removed in the directory by
// this process, as the host's permissions say (a root user passes).
bool IsWritableDirectory(const std::string& directory);
// A directory that only the user may enter; Exists when the name is taken.
Error MakeDirectory(const std::string& path);
// A new, empty directory of this process's own where the host keeps
// temporary files, its name starting with `prefix`; "" when none can be
// made. The caller removes it.
std::string MakeTemporaryDirectory(std::string_view prefix);

struct Entry {
  std::string name;
  // The entry itself: a link is a Link whatever it points to.
  Kind kind = Kind::Other;
};
// The entries of a directory, without "." and "..", in the host's order;
// false when it cannot be read. A directory reached through a link is
// listed like any other; callers that must not follow links look first.
bool ListDirectory(const std::string& directory, std::vector<Entry>& entries);

// What the wide search of the disk needs to know to leave out trees that
// hold no player's files: kernel and device views, and file systems whose
// walk may wait on a network. Unknown means the host could not say, and
// the search leaves it out too.
enum class FileSystem { Local, System, Network, Unknown };
FileSystem FileSystemOf(const std::string& directory);
// Directories that the host's own layout reserves for the kernel and its
// devices, known by name without asking the file system.
bool IsSystemTree(const std::string& directory);

// Removes a file or a link, never a directory.
Error Remove(const std::string& path);

// Puts `bytes` in the place of the file at `path` as one step: any reader,
// and the disk after a crash or a power cut, sees the old file whole or the
// new one whole, never a mix and never neither. When this returns None the
// new bytes and the name's new entry are on the disk; the file keeps the
// permissions of the one it replaces. When it fails, the old file is as it
// was and nothing is left beside it. `path` names the file itself: a link
// in its place is replaced by the file, so callers follow links first
// (LinkTarget). Files open on the old file keep reading the old bytes.
Error ReplaceWhole(const std::string& path, const void* bytes, std::size_t n);

enum class Access { Read, Write, ReadWrite };
enum class Creation {
  Existing,   // the file must exist
  IfMissing,  // made empty when missing
  New,        // made empty; Exists when the name is taken
};
enum class LockResult { Taken, Busy, Failed };

// An open regular file. Moving hands it on; destroying it closes it, which
// ends its lock.
class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(File&& other) noexcept : native_(other.native_) {
    other.native_ = kClosed;
  }
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      native_ = other.native_;
      other.native_ = kClosed;
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool IsOpen() const { return native_ != kClosed; }
  void Close();

  // Up to `n` bytes from `offset`, fewer only at the end of the file.
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t n) const;
  // All `n` bytes at `offset` (the file grows as needed), or false. The
  // bytes are with the host when this returns, not yet on the disk.
  bool WriteAt(std::int64_t offset, const void* bytes, std::size_t n) const;
  // Returns once every byte written so far is on the disk, as far as the
  // host can tell; true too where the file cannot be flushed (a pipe
  // cannot be opened, and a file system without a disk has nothing to do).
  bool Flush() const;
  std::int64_t Size() const;
  Identity Id() const;

  // The file's lock, which excludes every other open of the file, in this
  // process or another copy of the program, that asks for it. TryLock never
  // waits: a caller that wants to wait for a lock another open holds asks
  // again on its own clock (the DOS module waits on the machine clock, so
  // that a headless run waits alike every time). Unlock, Close and the end
  // of the process let it go.
  LockResult TryLock() const;
  void Unlock() const;

  // For the implementation: its own number for what it opened.
  static constexpr std::intptr_t kClosed = -1;
  explicit File(std::intptr_t native) : native_(native) {}
  std::intptr_t Native() const { return native_; }

 private:
  std::intptr_t native_ = kClosed;
};

// Opens regular files only, and never waits: a directory, device or pipe
// under the name gives NotAFile. A file made here is readable and writable
// by everyone the host's defaults allow.
File Open(const std::string& path, Access access, Creation creation,
          Error* error = nullptr);

}  // namespace pc::host_files
