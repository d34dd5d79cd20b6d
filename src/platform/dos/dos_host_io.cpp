// Host file operations under the DOS layer: symbolic-link targets, and the
// player's overlay directory for files a read-only data directory cannot
// take.
#include <algorithm>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

namespace pc::dos {
namespace {

namespace hf = host_files;

// Compares directories by what they are, not how they are spelt, without
// resolving every component of both paths on each open when they exist.
bool SameDirectory(const std::string& a, const std::string& b) {
  const hf::Status first = hf::StatusOf(a, true);
  const hf::Status second = hf::StatusOf(b, true);
  if (first.kind != hf::Kind::Missing && second.kind != hf::Kind::Missing)
    return first.identity == second.identity;
  return Canonical(a) == Canonical(b);
}

bool IsDirectory(const std::string& path) {
  return hf::StatusOf(path, true).kind == hf::Kind::Directory;
}

bool MakeDirectories(const std::string& path) {
  const hf::Status status = hf::StatusOf(path, true);
  if (status.kind != hf::Kind::Missing)
    return status.kind == hf::Kind::Directory;
  const std::string parent = HostParent(path);
  if (parent != path && !MakeDirectories(parent)) return false;
  const hf::Error error = hf::MakeDirectory(path);
  return error == hf::Error::None ||
         (error == hf::Error::Exists && IsDirectory(path));
}

}  // namespace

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
  if (overlay.empty() || hf::RootLength(overlay) == 0) return "";
  if (SameDirectory(overlay, directory)) return "";
  if (create ? !MakeDirectories(overlay) : !IsDirectory(overlay)) return "";
  return overlay;
}

std::string FinalTarget(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    if (hf::StatusOf(target, false).kind != hf::Kind::Link) break;
    const std::string next = hf::LinkTarget(target);
    if (next.empty()) break;
    target =
        hf::RootLength(next) > 0 ? next : JoinHost(HostParent(target), next);
  }
  return target;
}

}  // namespace pc::dos
