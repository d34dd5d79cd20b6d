// The host's files on a POSIX system: Linux, and the browser's file system
// under emscripten.
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include "platform/dos/host_files.h"

namespace pc::host_files {
namespace {

// Carries out the host_files calls with POSIX system calls and turns errno values and stat records
// into the interface's own types. A File holds a descriptor from Open until Close; reads and
// writes name their offset, so they do not depend on a file position. ReplaceWhole writes a
// temporary file beside the target and renames it over the old one, so that a reader finds either
// the old bytes or the new. StatusOf and File::Id build identities the same way, which lets a path
// be compared with an open file.
Error ErrorOf(int error) {
  switch (error) {
    case 0:
      return Error::None;
    case ENOENT:
    case ENOTDIR:
      return Error::Missing;
    case EACCES:
    case EPERM:
    case EROFS:
      return Error::Denied;
    case EEXIST:
      return Error::Exists;
    case EISDIR:
      return Error::NotAFile;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Error::Full;
    default:
      return Error::Other;
  }
}

void Tell(Error* out, Error error) {
  if (out != nullptr) *out = error;
}

// Link can come up only for a mode read without following links, as lstat does.
Kind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return Kind::Regular;
  if (S_ISDIR(mode)) return Kind::Directory;
  if (S_ISLNK(mode)) return Kind::Link;
  return Kind::Other;
}

Status StatusFrom(const struct stat& info) {
  Status status;
  status.kind = KindOf(info.st_mode);
  status.size = info.st_size;
  // An inode number is unique within one file system alone, so the device goes with it.
  status.identity = {static_cast<std::uint64_t>(info.st_dev),
                     static_cast<std::uint64_t>(info.st_ino)};
  return status;
}

int Fd(const File& file) { return static_cast<int>(file.Native()); }

// "a" gives ".", "/a" gives "/" and "/x/a" gives "/x". The root case is apart because cutting at
// slash 0 would leave an empty string.
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Puts a directory's entries on the disk, which a sync of the file does not promise for its name.
// It is a best effort: failures are not reported.
void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// pwrite may take fewer bytes than asked or be interrupted by a signal, so the loop goes on from
// where it got to. On failure errno is left for the caller to read, and part of the data may
// already be written.
bool WriteAll(int fd, std::int64_t offset, const void* bytes, std::size_t n) {
  const auto* from = static_cast<const char*>(bytes);
  while (n > 0) {
    const ssize_t written = pwrite(fd, from, n, offset);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    from += written;
    n -= static_cast<std::size_t>(written);
    offset += written;
  }
  return true;
}

// Makes the names of replacement files unique within the process.
unsigned replacementSerial = 0;

}  // namespace

std::size_t RootLength(std::string_view path) {
  return !path.empty() && path.front() == '/' ? 1 : 0;
}

bool IsSeparator(char c) { return c == '/'; }

char Separator() { return '/'; }

// A link that leads nowhere has no status when followed, but shows as a Link when not.
Status StatusOf(const std::string& path, bool followLinks) {
  struct stat info {};
  const int result =
      followLinks ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
  return result == 0 ? StatusFrom(info) : Status{};
}

std::string LinkTarget(const std::string& path) {
  std::array<char, PATH_MAX> link{};
  const ssize_t n = readlink(path.c_str(), link.data(), link.size() - 1);
  // readlink adds no terminating zero, so the length comes from its result. A path that is not a
  // link fails and gives an empty string.
  return n <= 0 ? "" : std::string(link.data(), static_cast<std::size_t>(n));
}

std::string RealPath(const std::string& path) {
  std::array<char, PATH_MAX> buffer{};
  if (path.empty() || realpath(path.c_str(), buffer.data()) == nullptr)
    return "";
  return buffer.data();
}

std::string CurrentDirectory() {
  std::array<char, PATH_MAX> buffer{};
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return "";
  return buffer.data();
}

std::string ProgramFile() {
  std::array<char, PATH_MAX> buffer{};
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  // A result that fills the whole buffer may have been cut short, so it counts as a failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return "";
  return std::string(buffer.data(), static_cast<std::size_t>(n));
}

bool IsWritableDirectory(const std::string& directory) {
  // Adding or removing a name takes both write and search permission. AT_EACCESS asks for the
  // effective user, the one that later calls are judged by.
  return faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

Error MakeDirectory(const std::string& path) {
  // Owner-only permissions, which the umask can narrow further. The parent must exist already.
  return mkdir(path.c_str(), 0700) == 0 ? Error::None : ErrorOf(errno);
}

std::string MakeTemporaryDirectory(std::string_view prefix) {
  std::error_code status;
  std::string pattern = (std::filesystem::temp_directory_path(status) /
                         (std::string(prefix) + "-XXXXXX"))
                            .string();
  // mkdtemp is skipped when no temporary directory was found. It writes the chosen name over the
  // X's in `pattern` itself, which is why that string is returned.
  if (status || mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

bool ListDirectory(const std::string& directory, std::vector<Entry>& entries) {
  entries.clear();
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* stream = fdopendir(fd);
  if (stream == nullptr) {
    // Until fdopendir succeeds the descriptor is still ours to close; afterwards it belongs to the
    // stream, and closedir closes it.
    close(fd);
    return false;
  }
  while (const dirent* found = readdir(stream)) {
    const std::string_view name = found->d_name;
    if (name == "." || name == "..") continue;
    Entry entry;
    entry.name = name;
    switch (found->d_type) {
      case DT_REG:
        entry.kind = Kind::Regular;
        break;
      case DT_DIR:
        entry.kind = Kind::Directory;
        break;
      case DT_LNK:
        entry.kind = Kind::Link;
        break;
      case DT_UNKNOWN: {
        // Some file systems leave the type to a look of its own.
        struct stat info {};
        // The link itself is looked at, to agree with DT_LNK above.
        if (fstatat(fd, found->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
          entry.kind = KindOf(info.st_mode);
        break;
      }
      default:
        entry.kind = Kind::Other;
    }
    entries.push_back(std::move(entry));
  }
  closedir(stream);
  return true;
}

FileSystem FileSystemOf(const std::string& directory) {
  struct statfs info {};
  if (statfs(directory.c_str(), &info) != 0) return FileSystem::Unknown;
  // Their magic numbers, as statfs reports them, written out: the web
  // build's C library has no kernel header for them.
  constexpr std::array<std::uint32_t, 18> kSystem = {
      0x9fa0 /* proc */,
      0x62656572 /* sysfs */,
      0x1cd1 /* devpts */,
      0x64626720 /* debugfs */,
      0x74726163 /* tracefs */,
      0x73636673 /* securityfs */,
      0x27e0eb /* cgroup */,
      0x63677270 /* cgroup2 */,
      0x6165676C /* pstore */,
      0xcafe4a11 /* bpf */,
      0x62656570 /* configfs */,
      0x65735543 /* fusectl */,
      0xf97cff8c /* selinuxfs */,
      0xde5e81e4 /* efivarfs */,
      0x958458f6 /* hugetlbfs */,
      0x19800202 /* mqueue */,
      0x42494e4d /* binfmt_misc */,
      0x0187 /* autofs */};
  constexpr std::array<std::uint32_t, 3> kNetwork = {
      0x6969 /* nfs */, 0x517B /* smb */, 0xFF534D42 /* cifs */};
  // The field's type varies between systems and may be signed. As an unsigned 32-bit value,
  // 0xFF534D42 matches the table even where it was read as a negative number.
  const auto type = static_cast<std::uint32_t>(info.f_type);
  if (std::find(kSystem.begin(), kSystem.end(), type) != kSystem.end())
    return FileSystem::System;
  if (std::find(kNetwork.begin(), kNetwork.end(), type) != kNetwork.end())
    return FileSystem::Network;
  // What neither table lists counts as local.
  return FileSystem::Local;
}

bool IsSystemTree(const std::string& directory) {
  static const std::array<std::string, 4> kKernelTrees = {"/proc", "/sys",
                                                          "/dev", "/run"};
  // Compares the whole string, so "/proc" matches and "/proc/1" does not.
  return std::find(kKernelTrees.begin(), kKernelTrees.end(), directory) !=
         kKernelTrees.end();
}

Error Remove(const std::string& path) {
  struct stat info {};
  // lstat, so that a link to a directory is removed as a link and not refused as a directory.
  if (lstat(path.c_str(), &info) != 0) return ErrorOf(errno);
  if (S_ISDIR(info.st_mode)) return Error::NotAFile;
  return unlink(path.c_str()) == 0 ? Error::None : ErrorOf(errno);
}

Error ReplaceWhole(const std::string& path, const void* bytes, std::size_t n) {
  const std::string directory = ParentOf(path);
  struct stat existing {};
  const bool exists = stat(path.c_str(), &existing) == 0;
  std::string temporary;
  int fd = -1;
  // A name may be left over from an earlier process with the same id, so EEXIST moves on to the
  // next serial. Other errors would repeat, and end the loop.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // For "/x/SCORES" in process 4242 the first name is "/x/.SCORES.4242.1.tmp". It is in the same
    // directory because rename cannot cross file systems.
    temporary = directory + "/." + BaseNameOf(path) + "." +
                std::to_string(getpid()) + "." +
                std::to_string(++replacementSerial) + ".tmp";
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return ErrorOf(errno);
  // The umask applied to the 0666 above, so an existing file's permissions are set explicitly.
  if (exists) fchmod(fd, existing.st_mode & 07777);
  int error = 0;
  // The data must be on the disk before the rename, or a crash could leave the name on a file with
  // missing bytes. After a failed write fsync is not called, so errno is still the write's.
  if (!WriteAll(fd, 0, bytes, n) || fsync(fd) != 0) error = errno;
  // An earlier error is kept, since it is the cause worth reporting.
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    // The error was saved first because unlink may change errno.
    unlink(temporary.c_str());
    return ErrorOf(error);
  }
  SyncDirectory(directory);
  return Error::None;
}

File Open(const std::string& path, Access access, Creation creation,
          Error* error) {
  int flags = access == Access::Read    ? O_RDONLY
              : access == Access::Write ? O_WRONLY
                                        : O_RDWR;
  if (creation == Creation::IfMissing) flags |= O_CREAT;
  // O_EXCL makes the check for an existing name and the creation one step. None of the modes
  // truncates a file that is there.
  if (creation == Creation::New) flags |= O_CREAT | O_EXCL;
  // Without O_NONBLOCK a FIFO under the name would stop the game here.
  const int fd =
      open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) {
    Tell(error, ErrorOf(errno));
    return File();
  }
  struct stat info {};
  // The check is on the open descriptor, so it holds for the very file that was opened. A
  // directory opens for reading without an error and is turned away here.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(fd);
    Tell(error, Error::NotAFile);
    return File();
  }
  Tell(error, Error::None);
  return File(fd);
}

void File::Close() {
  if (native_ == kClosed) return;
  close(Fd(*this));
  // Marks the object closed, so a second Close cannot close a descriptor number that has since
  // been given to another file.
  native_ = kClosed;
}

std::size_t File::ReadAt(std::int64_t offset, void* buffer,
                         std::size_t n) const {
  if (!IsOpen() || offset < 0) return 0;
  auto* to = static_cast<char*>(buffer);
  std::size_t total = 0;
  // A read may return less than asked before the end, so it is repeated until the buffer is full.
  // The end of the file and an error both stop it, and the count so far is the result.
  while (total < n) {
    const ssize_t got = pread(Fd(*this), to + total, n - total,
                              offset + static_cast<std::int64_t>(total));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  return total;
}

bool File::WriteAt(std::int64_t offset, const void* bytes,
                   std::size_t n) const {
  return IsOpen() && offset >= 0 && WriteAll(Fd(*this), offset, bytes, n);
}

bool File::Flush() const {
  // EINVAL means that the file does not support syncing, which is not taken as a failure.
  return IsOpen() && (fdatasync(Fd(*this)) == 0 || errno == EINVAL);
}

std::int64_t File::Size() const {
  struct stat info {};
  return IsOpen() && fstat(Fd(*this), &info) == 0 ? info.st_size : 0;
}

Identity File::Id() const {
  struct stat info {};
  if (!IsOpen() || fstat(Fd(*this), &info) != 0) return {};
  return StatusFrom(info).identity;
}

LockResult File::TryLock() const {
  if (!IsOpen()) return LockResult::Failed;
  // flock ties the lock to the open, not to the process, so a second Open of the same file
  // conflicts even within one process. LOCK_NB returns at once instead of waiting.
  if (flock(Fd(*this), LOCK_EX | LOCK_NB) == 0) return LockResult::Taken;
  return errno == EWOULDBLOCK || errno == EINTR ? LockResult::Busy
                                                : LockResult::Failed;
}

void File::Unlock() const {
  if (IsOpen()) flock(Fd(*this), LOCK_UN);
}

}  // namespace pc::host_files
