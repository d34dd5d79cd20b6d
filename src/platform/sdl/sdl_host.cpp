// The SDL2 host: starts SDL and the window, and ends them. Its wait points
// belong to the session (sdl_session.cpp), which paces the machine clock to
// real time and sleeps while the player thinks, so that the game's busy
// loops cost the desktop next to nothing.
#include "platform/sdl/sdl_host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host.h"
#include "platform/pc/session.h"

namespace host {
namespace {

bool windowOpen = false;

// The options that belong to recording and replaying.
sdl::SessionOptions ReadSessionOptions(int argc, char** argv) {
  sdl::SessionOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind("--record=", 0) == 0)
      options.recordPath = argument.substr(std::strlen("--record="));
    else if (argument.rfind("--replay=", 0) == 0)
      options.replayPath = argument.substr(std::strlen("--replay="));
    else if (argument == "--headless")
      options.headless = true;
  }
  return options;
}

[[noreturn]] void Fail(const std::string& message, int status) {
  std::fprintf(stderr, "morlex: %s\n", message.c_str());
  if (windowOpen) sdl::CloseWindow();
  SDL_Quit();
  std::exit(status);
}

}  // namespace

void Start(int argc, char** argv) {
  sdl::StartClock();
  const sdl::SessionOptions options = ReadSessionOptions(argc, argv);
  if (options.headless && options.replayPath.empty())
    Fail("--headless replays a recording: give it --replay=FILE", 2);
  if (!options.recordPath.empty() && !options.replayPath.empty())
    Fail("--record and --replay cannot be given together", 2);
  std::string error;
  if (options.headless) {
    if (!sdl::StartSession(options, error))
      Fail(error, pc::session::kReplayRefused);
    return;
  }
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "MORLEX");
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    Fail(std::string("cannot start the display: ") + SDL_GetError(), 1);
  SDL_EnableScreenSaver();
  if (!sdl::OpenWindow(sdl::WindowSettings{}))
    Fail(std::string("cannot open the window: ") + SDL_GetError(), 1);
  windowOpen = true;
  if (!sdl::StartSession(options, error)) Fail(error, 1);
  sdl::PresentIfNeeded();
}

void End() {
  const int status = pc::session::Finish();
  sdl::CloseAudio();
  if (windowOpen) sdl::CloseWindow();
  SDL_Quit();
  std::exit(status);
}

}  // namespace host
