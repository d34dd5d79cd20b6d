// The machine's DOS settings: their start values from the process and its
// environment, and the calls by which hosts and tests change them.
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

namespace pc {
namespace dos {
namespace {

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string ProcessDirectory() {
  std::array<char, 4096> buffer{};
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  return buffer.data();
}

// Paths are kept as the host spells them after links, so that the search's
// results and the current directory compare as they should.
std::string Canonical(const std::string& path) {
  std::array<char, PATH_MAX> buffer{};
  if (path.empty() || realpath(path.c_str(), buffer.data()) == nullptr)
    return path;
  return buffer.data();
}

std::string ExecutableDirectory() {
  std::array<char, 4096> buffer{};
  const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return "";
  return HostParent(std::string(buffer.data(), static_cast<std::size_t>(n)));
}

// The base directory that XDG gives the player's data; relative values are
// to be ignored.
std::string PlayerDataHome() {
  const std::string xdg = Environment("XDG_DATA_HOME");
  if (!xdg.empty() && xdg.front() == '/') return xdg;
  const std::string home = Environment("HOME");
  if (home.empty() || home.front() != '/') return "";
  return JoinHost(home, ".local/share");
}

}  // namespace

Settings& CurrentSettings() {
  static Settings settings = [] {
    Settings fresh;
    fresh.currentDirectory = ProcessDirectory();
    return fresh;
  }();
  return settings;
}

std::string DefaultPlayerDataDirectory() {
  const std::string base = PlayerDataHome();
  return base.empty() ? "" : JoinHost(base, "morlex");
}

std::vector<std::string> DefaultDataDirectories() {
  std::vector<std::string> directories;
  const std::string executable = ExecutableDirectory();
  if (!executable.empty()) {
    directories.push_back(JoinHost(executable, "data"));
    directories.push_back(JoinHost(executable, "../share/morlex"));
  }
#ifdef MORLEX_BUILD_DATA_DIR
  directories.emplace_back(MORLEX_BUILD_DATA_DIR);
#endif
#ifdef MORLEX_SOURCE_DATA_DIR
  directories.emplace_back(MORLEX_SOURCE_DATA_DIR);
#endif
#ifdef MORLEX_INSTALL_DATA_DIR
  directories.emplace_back(MORLEX_INSTALL_DATA_DIR);
#endif
  const std::string player = DefaultPlayerDataDirectory();
  if (!player.empty()) directories.push_back(player);
  std::string shared = Environment("XDG_DATA_DIRS");
  if (shared.empty()) shared = "/usr/local/share:/usr/share";
  std::size_t start = 0;
  while (start <= shared.size()) {
    std::size_t end = shared.find(':', start);
    if (end == std::string::npos) end = shared.size();
    const std::string entry = shared.substr(start, end - start);
    if (!entry.empty() && entry.front() == '/')
      directories.push_back(JoinHost(entry, "morlex"));
    start = end + 1;
  }
  return directories;
}

}  // namespace dos

void ResetDos() {
  dos::CloseAllFiles();
  dos::ForgetOpenedKeptFiles();
  dos::ForgetSpellings();
  dos::ForgetReplacementSerial();
  dos::CurrentSettings() = dos::Settings{};
  SetDosCurrentDirectory(dos::ProcessDirectory());
}

namespace {
std::string& Marker() {
  static std::string marker;
  return marker;
}
}  // namespace

void SetDataMarker(const std::string& dosName) { Marker() = dosName; }

const std::string& DataMarker() { return Marker(); }

void SetDriveRoot(const std::string& hostDirectory) {
  dos::Settings& settings = dos::CurrentSettings();
  settings.driveRoot =
      hostDirectory.empty() ? "/" : dos::Canonical(hostDirectory);
  while (settings.driveRoot.size() > 1 && settings.driveRoot.back() == '/')
    settings.driveRoot.pop_back();
  if (!dos::IsBelow(settings.currentDirectory, settings.driveRoot))
    settings.currentDirectory = settings.driveRoot;
}

void SetDosCurrentDirectory(const std::string& hostDirectory) {
  dos::Settings& settings = dos::CurrentSettings();
  std::string directory = dos::Canonical(hostDirectory);
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  settings.currentDirectory = dos::IsBelow(directory, settings.driveRoot)
                                  ? directory
                                  : settings.driveRoot;
}

std::string DosCurrentDirectory() {
  return dos::CurrentSettings().currentDirectory;
}

void SetDataDirectoryCandidates(std::vector<std::string> hostDirectories) {
  dos::CurrentSettings().dataDirectories = std::move(hostDirectories);
}

std::vector<std::string> DataDirectoryCandidates() {
  const dos::Settings& settings = dos::CurrentSettings();
  return settings.dataDirectories ? *settings.dataDirectories
                                  : dos::DefaultDataDirectories();
}

void SetWideSearchEnabled(bool enabled) {
  dos::CurrentSettings().wideSearch = enabled;
}

void SetOverlayDirectory(const std::string& hostDirectory) {
  dos::CurrentSettings().overlayDirectory = hostDirectory;
}

std::string OverlayDirectory() {
  const dos::Settings& settings = dos::CurrentSettings();
  return settings.overlayDirectory ? *settings.overlayDirectory
                                   : dos::DefaultPlayerDataDirectory();
}

void SetUnwritableDirectories(std::vector<std::string> hostDirectories) {
  dos::CurrentSettings().unwritableDirectories = std::move(hostDirectories);
}

void SetDirectoryListing(std::optional<std::string> listing) {
  dos::CurrentSettings().listing = std::move(listing);
}

void SetLockWaitMicros(std::int64_t micros) {
  dos::CurrentSettings().lockWaitMicros = micros;
}

}  // namespace pc
