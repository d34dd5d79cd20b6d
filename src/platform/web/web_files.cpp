// The player's files in the page: the data lies in the page's packed file
// system, which the game cannot write, so the DOS layer puts what the game
// creates or changes in the player's data directory, which the page keeps
// in IndexedDB ($XDG_DATA_HOME, set by the page); each change is stored at
// the next wait point, when the DOS call that made it has returned.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/web/web_host.h"

namespace host::web {
namespace {

constexpr char kDataDirectory[] = "/morlex";

// clang-format off
EM_JS(void, page_note_file_writes, (), { Module.page.noteFileWrites(); });
// clang-format on

}  // namespace

// The game starts in its data directory, as it would on the desktop.
void PrepareFiles() {
  chmod(kDataDirectory, 0555);
  static_cast<void>(chdir(kDataDirectory));
}

void StoreChangedFiles() { page_note_file_writes(); }

}  // namespace host::web
