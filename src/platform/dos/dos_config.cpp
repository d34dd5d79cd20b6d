// The machine's DOS settings: their start values from the process and the
// host's layout of the program's files, and the calls by which hosts and
// tests change them.
#include <utility>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"

namespace pc {
namespace dos {
namespace {

// Falls back to a lone separator, so callers never get an empty path.
std::string ProcessDirectory() {
  std::string directory = host_files::CurrentDirectory();
  if (directory.empty()) directory = std::string(1, host_files::Separator());
  return directory;
}

// Without a drive root of its own, drive C: is the root of the process's
// directory, whatever the host calls that.
std::string DefaultDriveRoot() {
  const std::string root = HostRoot(ProcessDirectory());
  return root.empty() ? std::string(1, host_files::Separator()) : root;
}

// Drops the separators that end a path, short of its root.
std::string WithoutTrailingSeparators(std::string path) {
  // The root's length is the floor: with a root length of 1, "/games//" becomes "/games" and "/"
  // stays.
  while (path.size() > host_files::RootLength(path) &&
         host_files::IsSeparator(path.back()))
    path.pop_back();
  return path;
}

// Built on first use and left alone by ResetDos, so a layout set once also supplies the start
// values after later resets.
DataLayout& StartLayout() {
  static DataLayout layout;
  return layout;
}

void TakeLayout(Settings& settings) {
  settings.dataDirectories = StartLayout().dataDirectories;
  settings.overlayDirectory = StartLayout().playerDirectory;
  settings.unwritableDirectories = StartLayout().unwritableDirectories;
}

}  // namespace

// The start values are filled in once, on the first call. The initialiser works on its own object,
// because calling CurrentSettings from inside it would re-enter the unfinished static.
Settings& CurrentSettings() {
  static Settings settings = [] {
    Settings fresh;
    fresh.driveRoot = DefaultDriveRoot();
    fresh.currentDirectory = ProcessDirectory();
    TakeLayout(fresh);
    return fresh;
  }();
  return settings;
}

}  // namespace dos

void ResetDos() {
  // Closing a handle can make its keeper store a file, so this comes while the old settings still
  // stand.
  dos::CloseAllFiles();
  dos::ForgetOpenedKeptFiles();
  dos::ForgetSpellings();
  dos::CurrentSettings() = dos::Settings{};
  // The drive root must be set before the current directory, which is checked against it below.
  dos::CurrentSettings().driveRoot = dos::DefaultDriveRoot();
  dos::TakeLayout(dos::CurrentSettings());
  SetDosCurrentDirectory(dos::ProcessDirectory());
}

// Takes effect at once as well as at later resets, and overwrites directories set singly through
// the setters below.
void SetDataLayout(DataLayout layout) {
  dos::StartLayout() = std::move(layout);
  dos::TakeLayout(dos::CurrentSettings());
}

namespace {
// While this is empty, CreateOnHost refuses, and a file that an open creates stays in memory until
// its first write.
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
      hostDirectory.empty()
          ? dos::DefaultDriveRoot()
          : dos::WithoutTrailingSeparators(dos::Canonical(hostDirectory));
  // Keeps the current directory within drive C:. When the new root leaves it outside, it moves to
  // that root.
  if (!dos::IsBelow(settings.currentDirectory, settings.driveRoot))
    settings.currentDirectory = settings.driveRoot;
}

// A directory outside the drive root is not reported: with root "/games", "/tmp" selects "/games".
void SetDosCurrentDirectory(const std::string& hostDirectory) {
  dos::Settings& settings = dos::CurrentSettings();
  const std::string directory =
      dos::WithoutTrailingSeparators(dos::Canonical(hostDirectory));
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
  return dos::CurrentSettings().dataDirectories;
}

void SetWideSearchEnabled(bool enabled) {
  dos::CurrentSettings().wideSearch = enabled;
}

// An empty path, or one without a root, turns the overlay off, since OverlayFor then finds none.
void SetOverlayDirectory(const std::string& hostDirectory) {
  dos::CurrentSettings().overlayDirectory = hostDirectory;
}

std::string OverlayDirectory() {
  return dos::CurrentSettings().overlayDirectory;
}

// Replaces the whole list, including directories that MarkUnwritable added after a denied write.
void SetUnwritableDirectories(std::vector<std::string> hostDirectories) {
  dos::CurrentSettings().unwritableDirectories = std::move(hostDirectories);
}

void SetDirectoryListing(std::optional<std::string> listing) {
  dos::CurrentSettings().listing = std::move(listing);
}

// With 0, AcquireLock tries once and gives up without waiting if the lock is held.
void SetLockWaitMicros(std::int64_t micros) {
  dos::CurrentSettings().lockWaitMicros = micros;
}

}  // namespace pc
