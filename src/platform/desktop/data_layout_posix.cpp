/*
 * Works out where the game's files lie on a POSIX system, from the binary's folder and the
 * environment. FindDataLayout lists the data folders in a fixed order: those relative to the
 * binary, the player's own, then the system-wide ones, and notes which are not to be written to.
 * An empty string stands for a folder that cannot be determined, and the callers then leave it
 * out.
 */
#include <cstdlib>

#include "platform/desktop/data_layout.h"
#include "platform/dos/host_files.h"

namespace host::desktop {
namespace {

// An unset variable and an empty one give the same answer, so callers need only one test.
std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Adds a slash only where one is missing: "/" and "morlex" give "/morlex", not "//morlex".
std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty() || directory.back() == '/') return directory + name;
  return directory + "/" + name;
}

// An XDG base folder: the variable, or its default below HOME; relative
// values are to be ignored.
std::string XdgHome(const char* variable, const char* belowHome) {
  const std::string xdg = Variable(variable);
  if (!xdg.empty() && xdg.front() == '/') return xdg;
  const std::string home = Variable("HOME");
  if (home.empty() || home.front() != '/') return "";
  return Join(home, belowHome);
}

std::string PlayerDataHome() {
  return XdgHome("XDG_DATA_HOME", ".local/share");
}

}  // namespace

pc::DataLayout FindDataLayout(const std::string& binaryDirectory) {
  pc::DataLayout layout;
  if (!binaryDirectory.empty()) {
    // Both relative paths are the build's own: from the binary to the data
    // in the build tree and in the installed tree.
    layout.dataDirectories.push_back(
        Join(binaryDirectory, MORLEX_DATA_FROM_BUILT_BINARY));
    const std::string installed =
        Join(binaryDirectory, MORLEX_DATA_FROM_INSTALLED_BINARY);
    layout.dataDirectories.push_back(installed);
    // The installed data goes on the unwritable list too; the build tree's data folder does not.
    layout.unwritableDirectories.push_back(installed);
  }
  const std::string home = PlayerDataHome();
  if (!home.empty()) {
    layout.playerDirectory = Join(home, "morlex");
    layout.dataDirectories.push_back(layout.playerDirectory);
  }
  std::string shared = Variable("XDG_DATA_DIRS");
  if (shared.empty()) shared = "/usr/local/share:/usr/share";
  std::size_t start = 0;
  // After the last entry, start is one past the size, which ends the loop. For "/a:/b", of size 5,
  // start is 0, then 3, then 6.
  while (start <= shared.size()) {
    std::size_t end = shared.find(':', start);
    if (end == std::string::npos) end = shared.size();
    const std::string entry = shared.substr(start, end - start);
    // Skips empty entries, as left by a doubled or trailing colon, and relative ones.
    if (!entry.empty() && entry.front() == '/') {
      layout.dataDirectories.push_back(Join(entry, "morlex"));
      layout.unwritableDirectories.push_back(Join(entry, "morlex"));
    }
    start = end + 1;
  }
  return layout;
}

std::string CacheDirectory() {
  const std::string base = XdgHome("XDG_CACHE_HOME", ".cache");
  return base.empty() ? "" : Join(base, "morlex");
}

std::string BinaryDirectory() {
  const std::string path = pc::host_files::ProgramFile();
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  // For a program directly below the root the slash is at 0, and cutting there would return "",
  // which means unknown.
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace host::desktop
