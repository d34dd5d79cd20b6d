// The machine's DOS settings: their start values from the process and the
// host's layout of the program's files, and the calls by which hosts and
// tests change them.
#include <unistd.h>

#include <array>
#include <climits>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

namespace pc {
namespace dos {
namespace {

std::string ProcessDirectory() {
  std::array<char, 4096> buffer{};
  // getcwd also fails when the path does not fit the buffer; the root then stands in.
  if (getcwd(buffer.data(), buffer.size()) == nullptr) return "/";
  return buffer.data();
}

// Paths are kept as the host spells them after links, so that the search's
// results and the current directory compare as they should.
std::string Canonical(const std::string& path) {
  std::array<char, PATH_MAX> buffer{};
  // realpath fails for a path that does not exist, which is then kept as given, trailing slashes
  // included.
  if (path.empty() || realpath(path.c_str(), buffer.data()) == nullptr)
    return path;
  return buffer.data();
}

// The layout lives outside Settings, so ResetDos can replace the settings and still start from it.
DataLayout& StartLayout() {
  static DataLayout layout;
  return layout;
}

// Copies the three parts, so later setter calls change the settings and leave the stored layout as
// it was.
void TakeLayout(Settings& settings) {
  settings.dataDirectories = StartLayout().dataDirectories;
  settings.overlayDirectory = StartLayout().playerDirectory;
  settings.unwritableDirectories = StartLayout().unwritableDirectories;
}

}  // namespace

Settings& CurrentSettings() {
  // Runs once, at the first call. It fills a local object because calling CurrentSettings from its
  // own initializer would re-enter it.
  static Settings settings = [] {
    Settings fresh;
    fresh.currentDirectory = ProcessDirectory();
    TakeLayout(fresh);
    return fresh;
  }();
  return settings;
}

}  // namespace dos

void ResetDos() {
  dos::CloseAllFiles();
  dos::ForgetOpenedKeptFiles();
  dos::ForgetSpellings();
  dos::ForgetReplacementSerial();
  // The fresh Settings drops the layout's directories, so TakeLayout has to follow. The current
  // directory comes last because its setter checks it against the drive root, which by now is the
  // default again.
  dos::CurrentSettings() = dos::Settings{};
  dos::TakeLayout(dos::CurrentSettings());
  SetDosCurrentDirectory(dos::ProcessDirectory());
}

void SetDataLayout(DataLayout layout) {
  dos::StartLayout() = std::move(layout);
  // Takes effect at once and overwrites what earlier calls set for these three parts.
  dos::TakeLayout(dos::CurrentSettings());
}

namespace {
// Kept apart from Settings so that the marker survives ResetDos.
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
  // Strips trailing slashes but leaves a lone "/": a missing "/games//" becomes "/games".
  while (settings.driveRoot.size() > 1 && settings.driveRoot.back() == '/')
    settings.driveRoot.pop_back();
  // Keeps the rule that the current directory lies within the drive root, which DOS paths depend
  // on.
  if (!dos::IsBelow(settings.currentDirectory, settings.driveRoot))
    settings.currentDirectory = settings.driveRoot;
}

void SetDosCurrentDirectory(const std::string& hostDirectory) {
  dos::Settings& settings = dos::CurrentSettings();
  std::string directory = dos::Canonical(hostDirectory);
  while (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  // With the root at "/games", asking for "/home" gives "/games" rather than an error.
  settings.currentDirectory = dos::IsBelow(directory, settings.driveRoot)
                                  ? directory
                                  : settings.driveRoot;
}

std::string DosCurrentDirectory() {
  return dos::CurrentSettings().currentDirectory;
}

void SetDataDirectoryCandidates(std::vector<std::string> hostDirectories) {
  // Replaces the whole list, without resolving links, until the next ResetDos or SetDataLayout.
  dos::CurrentSettings().dataDirectories = std::move(hostDirectories);
}

std::vector<std::string> DataDirectoryCandidates() {
  return dos::CurrentSettings().dataDirectories;
}

void SetWideSearchEnabled(bool enabled) {
  dos::CurrentSettings().wideSearch = enabled;
}

void SetOverlayDirectory(const std::string& hostDirectory) {
  dos::CurrentSettings().overlayDirectory = hostDirectory;
}

std::string OverlayDirectory() {
  return dos::CurrentSettings().overlayDirectory;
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
