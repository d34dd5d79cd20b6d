// Where the game's files lie on Windows: its data in the data folder beside
// the program (in the build tree and in the unpacked zip alike), and the
// player's own files in the player's roaming application data, where
// SDL_GetPrefPath puts an application's.
// clang-format off: before the headers that build on its types.
#include <windows.h>
// clang-format on
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/desktop/data_layout.h"
#include "platform/dos/host_files.h"
#include "platform/system/win32.h"

namespace host::desktop {
namespace {

std::string KnownFolder(REFKNOWNFOLDERID which) {
  wchar_t* path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(which, 0, nullptr, &path)))
    folder = os::Narrow(path);
  CoTaskMemFree(path);
  return folder;
}

}  // namespace

pc::DataLayout FindDataLayout(const std::string& binaryDirectory) {
  pc::DataLayout layout;
  // The program's folder may be one the player can write (unpacked in
  // Downloads) or not (Program Files): either way the player's changes go
  // to the player's own folder.
  if (!binaryDirectory.empty()) {
    layout.dataDirectories.push_back(binaryDirectory + "\\data");
    layout.unwritableDirectories.push_back(binaryDirectory + "\\data");
  }
  const std::string home = KnownFolder(FOLDERID_RoamingAppData);
  if (!home.empty()) {
    layout.playerDirectory = home + "\\MORLEX";
    layout.dataDirectories.push_back(layout.playerDirectory);
  }
  return layout;
}

// What is kept only to go faster stays on this machine, in the player's
// local application data.
std::string CacheDirectory() {
  const std::string local = KnownFolder(FOLDERID_LocalAppData);
  return local.empty() ? "" : local + "\\MORLEX";
}

std::string BinaryDirectory() {
  const std::string path = pc::host_files::ProgramFile();
  const std::size_t slash = path.find_last_of("\\/");
  if (slash == std::string::npos) return "";
  return path.substr(0, slash);
}

}  // namespace host::desktop
