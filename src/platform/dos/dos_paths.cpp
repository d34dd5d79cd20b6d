// DOS paths on the host: drive C: is a host directory ("/"), components are
// looked up without regard to case, and relative paths start from DOS's own
// current directory, never the process's.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

namespace pc {
namespace dos {
namespace {

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> SplitHost(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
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
  if (path.empty() || !IsSeparator(path.front())) {
    parts = SplitHost(settings.currentDirectory);
    parts.erase(parts.begin(),
                parts.begin() + static_cast<std::ptrdiff_t>(
                                    SplitHost(settings.driveRoot).size()));
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    const std::string_view part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

// Walks the components as directories from the drive root.
std::optional<std::string> WalkDirectories(
    const std::vector<std::string>& parts, std::size_t count) {
  std::string directory = CurrentSettings().driveRoot;
  mode_t mode = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string entry = FindEntryNoCase(directory, parts[i], &mode);
    if (entry.empty()) return std::nullopt;
    directory = JoinHost(directory, entry);
  }
  // The last step's lstat has already seen a directory unless it met a
  // link or only a listing.
  if ((count == 0 || !S_ISDIR(mode)) && !IsDirectory(directory))
    return std::nullopt;
  return directory;
}

}  // namespace

bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return LowerAscii(x) == LowerAscii(y);
  });
}

std::string JoinHost(const std::string& directory, std::string_view name) {
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string HostParent(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string HostBaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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
                            mode_t* seenMode) {
  struct stat info {};
  mode_t unused = 0;
  mode_t& mode = seenMode != nullptr ? *seenMode : unused;
  mode = 0;
  const std::string exact = JoinHost(directory, name);
  if (lstat(exact.c_str(), &info) == 0) {
    mode = info.st_mode;
    return std::string(name);
  }
  auto& found = spellings;
  std::string folded(name);
  std::transform(folded.begin(), folded.end(), folded.begin(), LowerAscii);
  auto key = std::make_pair(directory, std::move(folded));
  if (auto known = found.find(key); known != found.end()) {
    if (lstat(JoinHost(directory, known->second).c_str(), &info) == 0) {
      mode = info.st_mode;
      return known->second;
    }
    found.erase(known);
  }
  DIR* stream = opendir(directory.c_str());
  if (stream == nullptr) return "";
  std::string best;
  while (const dirent* entry = readdir(stream)) {
    const std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (EqualNoCase(candidate, name) && (best.empty() || candidate < best))
      best = candidate;
  }
  closedir(stream);
  constexpr std::size_t kMaxKnownSpellings = 256;
  if (found.size() >= kMaxKnownSpellings) found.clear();
  if (!best.empty()) found.emplace(std::move(key), best);
  return best;
}

std::optional<HostFile> ResolveFile(std::string_view dosPath,
                                    mode_t* seenMode) {
  if (seenMode != nullptr) *seenMode = 0;
  if (dosPath.empty() || IsSeparator(dosPath.back())) return std::nullopt;
  const auto parts = DosComponents(dosPath);
  if (!parts || parts->empty()) return std::nullopt;
  const auto directory = WalkDirectories(*parts, parts->size() - 1);
  if (!directory) return std::nullopt;
  std::string name = FindEntryNoCase(*directory, parts->back(), seenMode);
  if (name.empty()) name = parts->back();
  return HostFile{*directory, name};
}

std::optional<std::string> ResolveDirectory(std::string_view dosPath) {
  const auto parts = DosComponents(dosPath);
  if (!parts) return std::nullopt;
  return WalkDirectories(*parts, parts->size());
}

bool IsBelow(const std::string& path, const std::string& directory) {
  if (directory == "/") return !path.empty() && path.front() == '/';
  return path == directory ||
         (path.size() > directory.size() && path.starts_with(directory) &&
          path[directory.size()] == '/');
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
