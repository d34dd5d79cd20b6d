// The player's files in the page: the data lies in the page's packed file
// system, which the game never writes, so the DOS puts what the game
// creates or changes in the player's directory, which the page keeps in
// IndexedDB (mounted by page.js); each change is stored at the next wait
// point, when the DOS call that made it has returned.
#include <emscripten.h>
#include <unistd.h>

#include "platform/dos/dos.h"
#include "platform/web/web_host.h"

namespace host::web {
namespace {

constexpr char kDataDirectory[] = "/morlex";
// Below the folder that page.js keeps in IndexedDB.
constexpr char kPlayerDirectory[] = "/persist/morlex";

// clang-format off
EM_JS(void, page_note_file_writes, (), { Module.page.noteFileWrites(); });
// clang-format on

}  // namespace

// The game starts in its data directory, as it would on the desktop.
void PrepareFiles() {
  pc::DataLayout layout;
  layout.dataDirectories = {kDataDirectory};
  layout.playerDirectory = kPlayerDirectory;
  layout.unwritableDirectories = {kDataDirectory};
  pc::SetDataLayout(layout);
  static_cast<void>(chdir(kDataDirectory));
}

void StoreChangedFiles() { page_note_file_writes(); }

}  // namespace host::web
