// DOS paths on the host: drive C: is a host directory (the root of the
// process's directory unless told otherwise), components are looked up
// without regard to case, and relative paths start from DOS's own current
// directory, never the process's.
#include <algorithm>
#include <map>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

namespace pc {
namespace dos {
namespace {

namespace hf = host_files;

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDirectory(const std::string& path) {
  return hf::StatusOf(path, true).kind == hf::Kind::Directory;
}

// Where the last component of a host path starts, past its root.
std::size_t LastComponent(const std::string& path) {
  const std::size_t root = hf::RootLength(path);
  std::size_t cut = path.size();
  while (cut > root && !hf::IsSeparator(path[cut - 1])) --cut;
  return cut;
}

// The components below the drive root that a DOS path names, with "." and
// ".." applied; nullopt for another drive or a name the host cannot hold.
std::optional<std::vector<std::string>> DosComponents(std::string_view path) {
  if (path.find('\0') != std::string_view::npos) return std::nullopt;
  if (path.size() >= 2 && path[1] == ':') {
    if (LowerAscii(path[0]) != 'c') return std::nullopt;
    path.remove_prefix(2);
  }
  const Settings& settings = CurrentSettings();
  std::vector<std::string> parts;
  if (path.empty() || !IsDosSeparator(path.front())) {
    parts = SplitHost(settings.currentDirectory);
    parts.erase(parts.begin(),
                parts.begin() + static_cast<std::ptrdiff_t>(
                                    SplitHost(settings.driveRoot).size()));
  }
  AppendComponents(path, parts);
  return parts;
}

// Walks the components as directories from the drive root.
std::optional<std::string> WalkDirectories(
    const std::vector<std::string>& parts, std::size_t count) {
  std::string directory = CurrentSettings().driveRoot;
  hf::Kind kind = hf::Kind::Missing;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string entry = FindEntryNoCase(directory, parts[i], &kind);
    if (entry.empty()) return std::nullopt;
    directory = JoinHost(directory, entry);
  }
  // The last step has already seen a directory unless it met a link or
  // only a listing.
  if ((count == 0 || kind != hf::Kind::Directory) && !IsDirectory(directory))
    return std::nullopt;
  return directory;
}

}  // namespace

void AppendComponents(std::string_view path, std::vector<std::string>& parts) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsDosSeparator(path[end])) ++end;
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return LowerAscii(x) == LowerAscii(y);
  });
}

std::string JoinHost(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || !hf::IsSeparator(path.back())) path += hf::Separator();
  path += name;
  return path;
}

std::string HostParent(const std::string& path) {
  const std::size_t root = hf::RootLength(path);
  std::size_t end = LastComponent(path);
  if (end <= root) return root > 0 ? path.substr(0, root) : ".";
  while (end > root && hf::IsSeparator(path[end - 1])) --end;
  return path.substr(0, std::max(end, root));
}

std::string HostBaseName(const std::string& path) {
  return path.substr(LastComponent(path));
}

std::vector<std::string> SplitHost(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = hf::RootLength(path);
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !hf::IsSeparator(path[end])) ++end;
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::string HostRoot(const std::string& path) {
  return path.substr(0, hf::RootLength(path));
}

std::string Canonical(const std::string& path) {
  std::string real = hf::RealPath(path);
  return real.empty() ? path : real;
}

// Every data file's path is spelt in upper case, so nearly every open would
// list each directory on the way (/usr/share holds hundreds of entries). A
// spelling found once is kept while it still exists; a name not found is
// looked for afresh every time, so new files are seen.
namespace {
std::map<std::pair<std::string, std::string>, std::string> spellings;
}  // namespace

void ForgetSpellings() { spellings.clear(); }

std::string FindEntryNoCase(const std::string& directory, std::string_view name,
                            hf::Kind* seenKind) {
  hf::Kind unused = hf::Kind::Missing;
  hf::Kind& kind = seenKind != nullptr ? *seenKind : unused;
  kind = hf::StatusOf(JoinHost(directory, name), false).kind;
  if (kind != hf::Kind::Missing) return std::string(name);
  auto& found = spellings;
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(), LowerAscii);
  auto key = std::make_pair(directory, std::move(folded));
  if (auto known = found.find(key); known != found.end()) {
    kind = hf::StatusOf(JoinHost(directory, known->second), false).kind;
    if (kind != hf::Kind::Missing) return known->second;
    found.erase(known);
  }
  std::vector<hf::Entry> entries;
  if (!hf::ListDirectory(directory, entries)) return "";
  std::string best;
  for (const hf::Entry& entry : entries)
    if (EqualNoCase(entry.name, name) && (best.empty() || entry.name < best))
      best = entry.name;
  constexpr std::size_t kMaxKnownSpellings = 256;
  if (found.size() >= kMaxKnownSpellings) found.clear();
  if (!best.empty()) found.emplace(std::move(key), best);
  return best;
}

std::optional<HostFile> ResolveFile(std::string_view dosPath,
                                    hf::Kind* seenKind) {
  if (seenKind != nullptr) *seenKind = hf::Kind::Missing;
  if (dosPath.empty() || IsDosSeparator(dosPath.back())) return std::nullopt;
  const auto parts = DosComponents(dosPath);
  if (!parts || parts->empty()) return std::nullopt;
  const auto directory = WalkDirectories(*parts, parts->size() - 1);
  if (!directory) return std::nullopt;
  std::string name = FindEntryNoCase(*directory, parts->back(), seenKind);
  if (name.empty()) name = parts->back();
  return HostFile{*directory, name};
}

std::optional<std::string> ResolveDirectory(std::string_view dosPath) {
  const auto parts = DosComponents(dosPath);
  if (!parts) return std::nullopt;
  return WalkDirectories(*parts, parts->size());
}

bool IsBelow(const std::string& path, const std::string& directory) {
  if (directory.empty()) return false;
  if (hf::RootLength(directory) == directory.size())
    return path.starts_with(directory);
  return path == directory ||
         (path.size() > directory.size() && path.starts_with(directory) &&
          hf::IsSeparator(path[directory.size()]));
}

std::string ToDosPath(const std::string& hostPath) {
  const std::string& root = CurrentSettings().driveRoot;
  if (!IsBelow(hostPath, root)) return "";
  std::string dosPath = "C:";
  const std::vector<std::string> parts = SplitHost(hostPath);
  const std::size_t rootDepth = SplitHost(root).size();
  for (std::size_t i = rootDepth; i < parts.size(); ++i)
    dosPath += "\\" + parts[i];
  if (parts.size() <= rootDepth) dosPath += "\\";
  return dosPath;
}

}  // namespace dos

std::string HostPathOf(std::string_view dosPath) {
  const auto file = dos::ResolveFile(dosPath);
  return file ? file->Path() : "";
}

std::string DosPathOf(const std::string& hostPath) {
  return dos::ToDosPath(hostPath);
}

}  // namespace pc
