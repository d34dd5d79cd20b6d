// The player's files in the page: the data lies in the page's packed file
// system, which the game never writes, so the DOS puts what the game
// creates or changes in the player's directory, whose files the page keeps
// in IndexedDB (storage.js), shared by every tab of the page. Each use of
// the high-score file works on what is stored now: the DOS asks the page
// to bring the stored files in before an open or a lock, and to store them
// after a close or a replace, under one lock that all tabs share.
#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/web/web_host.h"

namespace host::web {
namespace {

constexpr char kDataDirectory[] = "/morlex";
// Below the folder that storage.js keeps in IndexedDB.
constexpr char kPlayerDirectory[] = "/persist/morlex";
constexpr char kReplayPlayerDirectory[] = "/tmp/replay-player";
// Another tab holds the lock only while it reads or writes a record; this
// long means that something is wrong there, and the game goes on with the
// copy it has rather than hang.
constexpr std::int64_t kLongestBringInMicros = 3000000;

// clang-format off
EM_JS(int, page_bring_in, (int hold), { return Module.files.bringIn(hold); });
EM_JS(int, page_brought_in, (int ticket), {
  return Module.files.broughtIn(ticket);
});
EM_JS(void, page_give_up, (int ticket), { Module.files.giveUp(ticket); });
EM_JS(void, page_store, (), { Module.files.store(); });
// clang-format on

// The wait is the page's, like a slow disk's, not the machine's: the
// machine clock stands still, so that a recording of the run replays alike
// where no other tab is.
class PageKeeper final : public pc::KeptFileKeeper {
 public:
  void BringIn(bool hold) override {
    const int ticket = page_bring_in(hold ? 1 : 0);
    const std::int64_t deadline = RealMicros() + kLongestBringInMicros;
    SetWaitingForInput(false);
    while (!page_brought_in(ticket)) {
      const std::int64_t left = deadline - RealMicros();
      if (left <= 0) {
        page_give_up(ticket);
        return;
      }
      SleepMicros(left);
      PumpEvents();
    }
  }

  void Store() override { page_store(); }
};

PageKeeper keeper;

pc::DataLayout LayoutWith(const char* playerDirectory) {
  pc::DataLayout layout;
  layout.dataDirectories = {kDataDirectory};
  layout.playerDirectory = playerDirectory;
  layout.unwritableDirectories = {kDataDirectory};
  return layout;
}

}  // namespace

// The game starts in its data directory, as it would on the desktop.
void PrepareFiles() {
  pc::SetDataLayout(LayoutWith(kPlayerDirectory));
  pc::SetKeptFileKeeper(&keeper);
  static_cast<void>(chdir(kDataDirectory));
}

// A replay has a player's directory of its own, which starts with the kept
// files as the recording found them, and stores nothing.
bool PrepareReplayFiles(const std::vector<script::FileImage>& keptFiles,
                        std::string& error) {
  if (mkdir(kReplayPlayerDirectory, 0777) != 0 && errno != EEXIST) {
    error = "cannot make the replay's directory";
    return false;
  }
  for (const script::FileImage& file : keptFiles) {
    const std::string path =
        std::string(kReplayPlayerDirectory) + "/" + file.name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool written = out != nullptr &&
                   std::fwrite(file.bytes.data(), 1, file.bytes.size(), out) ==
                       file.bytes.size();
    if (out != nullptr) written = std::fclose(out) == 0 && written;
    if (!written) {
      error = "cannot write " + file.name + " for the replay";
      return false;
    }
  }
  pc::SetDataLayout(LayoutWith(kReplayPlayerDirectory));
  pc::SetKeptFileKeeper(nullptr);
  static_cast<void>(chdir(kDataDirectory));
  return true;
}

}  // namespace host::web
