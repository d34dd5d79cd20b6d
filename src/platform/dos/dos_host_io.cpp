// Host file operations under the DOS layer: whole-file replacement that a
// crash cannot tear, positioned writes, symbolic-link targets, and the
// player's overlay directory for files a read-only data directory cannot
// take.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

namespace pc::dos {
namespace {

// Compares directories by what they are, not how they are spelt.
std::string Canonical(const std::string& path) {
  std::array<char, PATH_MAX> buffer{};
  // realpath fails for a path that does not exist; its spelling then stands for it, so two
  // spellings of one missing directory compare as different.
  if (realpath(path.c_str(), buffer.data()) == nullptr) return path;
  return buffer.data();
}

// The same test for directories that exist, without resolving every
// component of both paths on each open.
bool SameDirectory(const std::string& a, const std::string& b) {
  struct stat first {};
  struct stat second {};
  if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0)
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return Canonical(a) == Canonical(b);
}

// Climbs to the nearest ancestor that exists, then makes each level on the way back: with only /a
// there, /a/b/c makes /a/b first. HostParent returns "/" and "." unchanged, which ends the
// recursion.
bool MakeDirectories(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  const std::string parent = HostParent(path);
  if (parent != path && !MakeDirectories(parent)) return false;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// A rename survives a crash only once the directory holding the name is flushed too. Failure is
// ignored because the new file is already in place.
void SyncDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool IsPermissionError(int error) {
  // Callers turn to the overlay on these errors alone; others, such as a full disk, make the
  // operation fail.
  return error == EACCES || error == EPERM || error == EROFS;
}

bool IsMarkedUnwritable(const std::string& directory) {
  const auto& marked = CurrentSettings().unwritableDirectories;
  if (marked.empty()) return false;
  const std::string canonical = Canonical(directory);
  return std::any_of(
      marked.begin(), marked.end(),
      [&](const std::string& entry) { return Canonical(entry) == canonical; });
}

std::string OverlayFor(const std::string& directory, bool create) {
  const std::string overlay = OverlayDirectory();
  // A relative overlay path would depend on the process's current directory, so it counts as no
  // overlay.
  if (overlay.empty() || overlay.front() != '/') return "";
  if (SameDirectory(overlay, directory)) return "";
  if (create) {
    if (!MakeDirectories(overlay)) return "";
  } else {
    struct stat info {};
    if (stat(overlay.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "";
  }
  return overlay;
}

std::string FinalTarget(const std::string& path) {
  std::string target = path;
  // The bound ends a loop of links. A dangling link yields the missing file's path, so a
  // replacement is created there and the link itself stays.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) break;
    std::array<char, PATH_MAX> link{};
    const ssize_t n = readlink(target.c_str(), link.data(), link.size() - 1);
    if (n <= 0) break;
    const std::string next(link.data(), static_cast<std::size_t>(n));
    // A relative link starts from the directory that holds it: /a/b pointing to ../c gives
    // /a/../c.
    target = next.front() == '/' ? next : JoinHost(HostParent(target), next);
  }
  return target;
}

// pwrite may take fewer bytes than asked: if 4 of 10 are written, the next round sends 6 at offset
// + 4. On failure, the bytes already written stay in the file.
bool WriteAllAt(int fd, std::int64_t offset, const void* bytes, std::size_t n) {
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

namespace {
unsigned serial = 0;
}  // namespace

void ForgetReplacementSerial() { serial = 0; }

bool ReplaceHostFile(const std::string& target, const void* bytes,
                     std::size_t n, int& errorOut) {
  const std::string directory = HostParent(target);
  struct stat existing {};
  const bool exists = stat(target.c_str(), &existing) == 0;
  std::string temporary;
  int fd = -1;
  // Only a name already taken is worth another try with the next serial, which also covers names
  // met again after the serial is reset.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // For a.dat in process 123 the first name is .a.dat.123.1.tmp. It lies beside the target
    // because rename cannot cross file systems.
    temporary = JoinHost(directory, "." + HostBaseName(target) + "." +
                                        std::to_string(getpid()) + "." +
                                        std::to_string(++serial) + ".tmp");
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    errorOut = errno;
    return false;
  }
  if (exists) fchmod(fd, existing.st_mode & 07777);
  // The data must be on disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  bool ok = WriteAllAt(fd, 0, bytes, n) && fsync(fd) == 0;
  if (!ok) errorOut = errno;
  // close runs even after a failed write, but its error is reported only when none came before.
  if (close(fd) != 0 && ok) {
    errorOut = errno;
    ok = false;
  }
  if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
    errorOut = errno;
    ok = false;
  }
  if (!ok) {
    unlink(temporary.c_str());
    return false;
  }
  SyncDirectory(directory);
  return true;
}

}  // namespace pc::dos
