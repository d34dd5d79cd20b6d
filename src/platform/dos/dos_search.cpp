// The search behind "DIR <name> /S /B": the places where the game's data is
// known to live come first, so a built or installed game is found at once;
// only when none of them holds the name does a walk of the directories
// below follow, and that walk is bounded so that a large disk cannot stall
// the start.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <set>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/host.h"

namespace pc::dos {
namespace {

// The walk's bounds, in machine time and in entries read. The walk passes a
// wait point now and then, where its time goes by as the host paces the
// machine clock and the window stays alive.
constexpr std::int64_t kWalkTimeLimitMicros = 2000000;
constexpr long kWalkEntryLimit = 500000;
constexpr long kEntriesPerWaitPoint = 100;

std::string Canonical(const std::string& path) {
  std::array<char, PATH_MAX> buffer{};
  if (realpath(path.c_str(), buffer.data()) == nullptr) return "";
  return buffer.data();
}

// File systems that hold no files of a player (kernel views, devices) or
// whose walk may hang on the network.
bool IsSkippedFileSystem(const std::string& directory) {
  struct statfs info {};
  if (statfs(directory.c_str(), &info) != 0) return true;
  // Their magic numbers, as statfs reports them, written out: the web
  // build's C library has no kernel header for them.
  constexpr std::array<std::uint32_t, 21> kSkipped = {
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
      0x0187 /* autofs */,
      0x6969 /* nfs */,
      0x517B /* smb */,
      0xFF534D42 /* cifs */};
  const auto type = static_cast<std::uint32_t>(info.f_type);
  return std::find(kSkipped.begin(), kSkipped.end(), type) != kSkipped.end();
}

bool IsSkippedPath(const std::string& path) {
  static const std::array<std::string, 4> kKernelTrees = {"/proc", "/sys",
                                                          "/dev", "/run"};
  return std::find(kKernelTrees.begin(), kKernelTrees.end(), path) !=
         kKernelTrees.end();
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The entries of `directory` that match `name`, in sorted order.
std::vector<std::string> MatchesIn(const std::string& directory,
                                   const std::string& name) {
  std::vector<std::string> matches;
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return matches;
  while (const dirent* entry = readdir(stream))
    if (EqualNoCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
  closedir(stream);
  std::sort(matches.begin(), matches.end());
  std::erase_if(matches, [&](const std::string& match) {
    return !IsRegularFile(JoinHost(directory, match));
  });
  return matches;
}

class Walk {
 public:
  Walk(const std::string& name, std::set<std::string>& seen,
       std::vector<std::string>& found)
      : name_(name),
        seen_(seen),
        found_(found),
        deadline_(host::NowMicros() + kWalkTimeLimitMicros) {}

  // Depth first, a directory's own matches before its subdirectories, as
  // DOS lists them.
  void Below(const std::string& root) {
    std::vector<std::string> pending = {root};
    while (!pending.empty() && !Exhausted()) {
      const std::string directory = pending.back();
      pending.pop_back();
      std::vector<std::string> subdirectories = Visit(directory);
      pending.insert(pending.end(), subdirectories.rbegin(),
                     subdirectories.rend());
    }
  }

 private:
  bool Exhausted() const {
    return entries_ >= kWalkEntryLimit || host::NowMicros() >= deadline_;
  }

  std::vector<std::string> Visit(const std::string& directory) {
    std::vector<std::string> subdirectories;
    const int fd = open(directory.c_str(),
                        O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return subdirectories;
    struct stat own {};
    if (fstat(fd, &own) != 0 ||
        (own.st_dev != lastDevice_ && IsSkippedFileSystem(directory))) {
      close(fd);
      return subdirectories;
    }
    lastDevice_ = own.st_dev;
    DIR* stream = fdopendir(fd);
    if (stream == nullptr) {
      close(fd);
      return subdirectories;
    }
    std::vector<std::string> matches;
    while (const dirent* entry = readdir(stream)) {
      const std::string entryName = entry->d_name;
      if (entryName == "." || entryName == "..") continue;
      if (++entries_ % kEntriesPerWaitPoint == 0)
        host::Wait(host::WaitKind::Clock, host::kNoDeadline, waitPoints_++);
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat info {};
        if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
          continue;
        type = S_ISDIR(info.st_mode)   ? DT_DIR
               : S_ISLNK(info.st_mode) ? DT_LNK
               : S_ISREG(info.st_mode) ? DT_REG
                                       : DT_UNKNOWN;
      }
      const std::string path = JoinHost(directory, entryName);
      if (type == DT_DIR) {
        if (!IsSkippedPath(path) && path.size() < PATH_MAX)
          subdirectories.push_back(path);
      } else if ((type == DT_REG || type == DT_LNK) &&
                 EqualNoCase(entryName, name_) && IsRegularFile(path)) {
        matches.push_back(entryName);
      }
    }
    closedir(stream);
    std::sort(matches.begin(), matches.end());
    for (const std::string& match : matches) {
      const std::string path = JoinHost(directory, match);
      if (seen_.insert(Canonical(path)).second) found_.push_back(path);
    }
    std::sort(subdirectories.begin(), subdirectories.end());
    return subdirectories;
  }

  const std::string& name_;
  std::set<std::string>& seen_;
  std::vector<std::string>& found_;
  std::int64_t deadline_;
  long entries_ = 0;
  int waitPoints_ = 0;
  dev_t lastDevice_ = 0;
};

}  // namespace

std::vector<std::string> FindFilesBelow(const std::string& root,
                                        const std::string& name,
                                        bool recursive) {
  std::vector<std::string> found;
  std::set<std::string> seen;
  if (!recursive) {
    const std::vector<std::string> matches = MatchesIn(root, name);
    std::transform(
        matches.begin(), matches.end(), std::back_inserter(found),
        [&](const std::string& match) { return JoinHost(root, match); });
    return found;
  }
  const std::string canonicalRoot = Canonical(root);
  std::set<std::string> listedDirectories;
  for (const std::string& candidate : DataDirectoryCandidates()) {
    const std::string directory = Canonical(candidate);
    if (directory.empty() || canonicalRoot.empty() ||
        !IsBelow(directory, canonicalRoot) ||
        !IsBelow(directory, CurrentSettings().driveRoot) ||
        !listedDirectories.insert(directory).second)
      continue;
    for (const std::string& match : MatchesIn(directory, name)) {
      const std::string path = JoinHost(directory, match);
      if (seen.insert(path).second) found.push_back(path);
    }
  }
  if (found.empty() && CurrentSettings().wideSearch)
    Walk(name, seen, found).Below(root);
  return found;
}

}  // namespace pc::dos
