// The search behind "DIR <name> /S /B": the places where the game's data is
// known to live come first, so a built or installed game is found at once;
// only when none of them holds the name does a walk of the directories
// below follow, and that walk is bounded so that a large disk cannot stall
// the start.
#include <algorithm>
#include <cstdint>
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

// Paths no host spells longer than this are left out of the walk.
constexpr std::size_t kLongestPath = 4096;

namespace hf = host_files;

// Where the search's results compare; "" for a path that cannot be
// resolved.
std::string Resolved(const std::string& path) { return hf::RealPath(path); }

bool IsRegularFile(const std::string& path) {
  return hf::StatusOf(path, true).kind == hf::Kind::Regular;
}

// The entries of `directory` that match `name`, in sorted order.
std::vector<std::string> MatchesIn(const std::string& directory,
                                   const std::string& name) {
  std::vector<std::string> matches;
  std::vector<hf::Entry> entries;
  if (!hf::ListDirectory(directory, entries)) return matches;
  for (const hf::Entry& entry : entries)
    if (EqualNoCase(entry.name, name)) matches.push_back(entry.name);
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
    // A link to a directory is not walked: it may lead back up the tree.
    const hf::Status own = hf::StatusOf(directory, false);
    if (own.kind != hf::Kind::Directory ||
        (own.identity.device != lastDevice_ &&
         hf::FileSystemOf(directory) != hf::FileSystem::Local))
      return subdirectories;
    lastDevice_ = own.identity.device;
    std::vector<hf::Entry> entries;
    if (!hf::ListDirectory(directory, entries)) return subdirectories;
    std::vector<std::string> matches;
    for (const hf::Entry& entry : entries) {
      if (++entries_ % kEntriesPerWaitPoint == 0)
        host::Wait(host::WaitKind::Clock, host::kNoDeadline, waitPoints_++);
      const std::string path = JoinHost(directory, entry.name);
      if (entry.kind == hf::Kind::Directory) {
        if (!hf::IsSystemTree(path) && path.size() < kLongestPath)
          subdirectories.push_back(path);
      } else if ((entry.kind == hf::Kind::Regular ||
                  entry.kind == hf::Kind::Link) &&
                 EqualNoCase(entry.name, name_) && IsRegularFile(path)) {
        matches.push_back(entry.name);
      }
    }
    std::sort(matches.begin(), matches.end());
    for (const std::string& match : matches) {
      const std::string path = JoinHost(directory, match);
      if (seen_.insert(Resolved(path)).second) found_.push_back(path);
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
  std::uint64_t lastDevice_ = 0;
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
  const std::string canonicalRoot = Resolved(root);
  std::set<std::string> listedDirectories;
  for (const std::string& candidate : DataDirectoryCandidates()) {
    const std::string directory = Resolved(candidate);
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
