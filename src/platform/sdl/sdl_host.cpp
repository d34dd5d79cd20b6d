// The SDL2 host: reads the options, starts SDL and the window, and ends
// them. Its wait points belong to the session (sdl_session.cpp), which paces
// the machine clock to real time and sleeps while the player thinks, so that
// the game's busy loops cost the desktop next to nothing.
#include "platform/sdl/sdl_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/data_layout.h"
#include "platform/desktop/host_options.h"
#include "platform/host.h"
#include "platform/session/session.h"
#include "platform/system/system.h"

namespace host {
namespace {

bool windowOpen = false;

[[noreturn]] void Refuse(const std::string& problem) {
  const std::string refusal = desktop::HostRefusal(problem);
  std::fputs(refusal.c_str(), stderr);
  os::ShowFatalMessage(refusal);
  std::exit(2);
}

[[noreturn]] void Fail(const std::string& message, int status) {
  std::fprintf(stderr, "morlex: %s\n", message.c_str());
  os::ShowFatalMessage("morlex: " + message);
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
    std::error_code error;
    std::filesystem::current_path(
        std::u8string(directory.begin(), directory.end()), error);
    if (error)
      Refuse("--data-dir: cannot enter '" + directory +
             "': " + error.message());
  }
  return parsed.options;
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
  os::StartProcess(argc, argv);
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
  os::PrepareDisplayEnvironment(desktop::CacheDirectory());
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
