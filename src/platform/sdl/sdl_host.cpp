// The SDL2 host: reads the options, starts SDL and the window, and ends
// them. Its wait points belong to the session (sdl_session.cpp), which paces
// the machine clock to real time and sleeps while the player thinks, so that
// the game's busy loops cost the desktop next to nothing.
#include "platform/sdl/sdl_host.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/desktop/data_layout.h"
#include "platform/desktop/host_options.h"
#include "platform/host.h"
#include "platform/session/session.h"

namespace host {
namespace {

bool windowOpen = false;

[[noreturn]] void Refuse(const std::string& problem) {
  std::fputs(desktop::HostRefusal(problem).c_str(), stderr);
  std::exit(2);
}

[[noreturn]] void Fail(const std::string& message, int status) {
  std::fprintf(stderr, "morlex: %s\n", message.c_str());
  if (windowOpen) sdl::CloseWindow();
  SDL_Quit();
  std::exit(status);
}

// The host's options, handled before anything starts: help and version
// end here, and --data-dir makes its directory the one the game starts in.
desktop::HostOptions ReadOptions(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc && argv; ++i) arguments.emplace_back(argv[i]);
  const desktop::ParsedHostOptions parsed =
      desktop::ParseHostOptions(arguments);
  using Action = desktop::ParsedHostOptions::Action;
  switch (parsed.action) {
    case Action::ShowHelp:
      std::fputs(desktop::HostUsage().c_str(), stdout);
      std::exit(0);
    case Action::ShowVersion:
      std::printf("morlex %s\n", MORLEX_VERSION);
      std::exit(0);
    case Action::Refuse:
      Refuse(parsed.problem);
    case Action::Run:
      break;
  }
  const std::string& directory = parsed.options.dataDirectory;
  if (!directory.empty()) {
    const std::string problem = desktop::CheckDataDirectory(directory);
    if (!problem.empty()) Refuse(problem);
    if (chdir(directory.c_str()) != 0)
      Refuse("--data-dir: cannot enter '" + directory +
             "': " + std::strerror(errno));
  }
  return parsed.options;
}

// Without a session bus the display library's bus client would run
// dbus-launch to start one, a process search and a fork at every start, and
// perhaps a daemon that outlives the game. The game needs no bus: it lets
// the screensaver run, and its keys and dead-key characters come from the
// window system's own input method. A user bus where the bus library looks
// for one by itself is left to it.
void KeepFromStartingABus() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat bus {};
  if (runtime && stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 &&
      S_ISSOCK(bus.st_mode))
    return;
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

// The X input method reads the locale's compose table, some 6,000 lines,
// at every start (9 ms here), and the window waits for it. The display
// library keeps the table parsed in a cache folder, when it has one of the
// player's own (never for root): the game's cache folder gets a folder for
// it, unless the player keeps one already (~/.compose-cache, or
// XCOMPOSECACHE).
void KeepComposeTableParsed() {
  if (std::getenv("XCOMPOSECACHE") || geteuid() == 0) return;
  const char* home = std::getenv("HOME");
  struct stat kept {};
  if (home && stat((std::string(home) + "/.compose-cache").c_str(), &kept) == 0)
    return;
  const std::string cache = desktop::CacheDirectory();
  // The variable's value may name a file after '='.
  if (cache.empty() || cache.find('=') != std::string::npos) return;
  const std::string folder = cache + "/compose";
  for (std::size_t slash = folder.find('/', 1);;
       slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (slash == std::string::npos) break;
  }
  setenv("XCOMPOSECACHE", folder.c_str(), 0);
}

// When no window system answers, SDL falls back to drivers that show
// nothing; the game would then wait, unseen, for a player who cannot see
// it. Only a player who asks for such a driver gets one.
void RefuseAnUnseenWindow() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (std::getenv("SDL_VIDEODRIVER") || !driver) return;
  if (std::strcmp(driver, "offscreen") == 0 ||
      std::strcmp(driver, "dummy") == 0)
    Fail(
        "cannot start the display: no window system answers (DISPLAY or "
        "WAYLAND_DISPLAY)",
        1);
}

}  // namespace

void Start(int argc, char** argv) {
  const desktop::HostOptions options = ReadOptions(argc, argv);
  pc::SetDataLayout(desktop::FindDataLayout(desktop::BinaryDirectory()));
  const sdl::SessionOptions session{options.recordPath, options.replayPath,
                                    options.headless};
  sdl::StartClock();
  std::string error;
  if (options.headless) {
    if (!sdl::StartSession(session, error))
      Fail(error, session::kReplayRefused);
    return;
  }
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "MORLEX");
  // SDL puts the pointer back where it was after a change to or from
  // fullscreen; on a Wayland compositor, where a client cannot move the
  // pointer, it would lock the pointer instead while the desktop's pointer
  // is hidden over the picture, and the game would see it no more. The
  // game never moves the pointer itself.
  SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_EMULATE_MOUSE_WARP, "0");
  KeepFromStartingABus();
  KeepComposeTableParsed();
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    Fail(std::string("cannot start the display: ") + SDL_GetError(), 1);
  RefuseAnUnseenWindow();
  SDL_EnableScreenSaver();
  if (!sdl::OpenWindow({options.fullscreen, options.scale, options.aspect}))
    Fail(std::string("cannot open the window: ") + SDL_GetError(), 1);
  windowOpen = true;
  // The first wait point presents the machine's first picture; one
  // presented here, before the machine's reset, would cost a whole frame
  // and hold the next one back by the gap between presents.
  if (!sdl::StartSession(session, error)) Fail(error, 1);
}

void End() {
  int status = session::Finish();
  sdl::CloseAudio();
  // A fatal message on the graphics page would go with the window at once:
  // the window keeps it, as a DOS screen keeps it after the program, until
  // the player has read it; standard error gets it too, and the status says
  // that the game failed.
  std::string message = pc::TextWrittenInGraphicsMode();
  while (!message.empty() && message.back() == '\n') message.pop_back();
  if (!message.empty() && windowOpen && !session::Replaying()) {
    std::fprintf(stderr, "morlex:%s\n", message.c_str());
    sdl::ShowUntilDismissed();
    status = 1;
  }
  if (windowOpen) sdl::CloseWindow();
  SDL_Quit();
  std::exit(status);
}

}  // namespace host
