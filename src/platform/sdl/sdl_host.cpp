// The SDL2 host: starts SDL and the window, and turns the machine's wait
// points into sleep, so that the game's busy loops cost the desktop next
// to nothing while the player thinks.
#include "platform/sdl/sdl_host.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/pc/devices.h"
#include "platform/pc/host_options.h"

namespace host {
namespace {

// A wait for input sleeps at most this long without looking around.
constexpr std::int64_t kLongestInputSleepMicros = 500000;
// Clock polls in a row that return at once before the clock waits sleep.
constexpr int kAwakeClockPolls = 4;
constexpr std::int64_t kClockSliceMicros = 1000;
// Device waits sleep through SDL (waking for events) down to this much
// before their deadline, and the rest precisely.
constexpr std::int64_t kPreciseSleepMicros = 2000;

// Sleeps until an event comes or `untilMicros`, at most `longestMicros`;
// an event that comes is handled with any that follow it.
void SleepForEvents(std::int64_t untilMicros, std::int64_t longestMicros) {
  const std::int64_t micros =
      std::min(untilMicros - NowMicros(), longestMicros);
  if (micros <= 0) return;
  const int ms = static_cast<int>((micros + 999) / 1000);
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, ms) && !sdl::HandleEvent(event))
    sdl::PumpEvents();
  sdl::PresentIfNeeded();
}

void WaitForDevice(std::int64_t deadlineMicros) {
  const std::int64_t left = deadlineMicros - NowMicros();
  if (left <= 0) return;
  if (left > kPreciseSleepMicros) {
    SleepForEvents(deadlineMicros - kPreciseSleepMicros / 2,
                   kLongestInputSleepMicros);
    return;
  }
  sdl::SleepMicros(left);
}

[[noreturn]] void Refuse(const std::string& problem) {
  std::fprintf(stderr, "morlex: %s\n%s", problem.c_str(),
               pc::HostUsage().c_str());
  std::exit(2);
}

// The host's options, handled before anything starts: help and version
// end here, and --data-dir makes its directory the one the game starts in.
sdl::WindowSettings ReadOptions(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc && argv; ++i) arguments.emplace_back(argv[i]);
  const pc::ParsedHostOptions parsed = pc::ParseHostOptions(arguments);
  using Action = pc::ParsedHostOptions::Action;
  switch (parsed.action) {
    case Action::ShowHelp:
      std::fputs(pc::HostUsage().c_str(), stdout);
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
    const std::string problem = pc::CheckDataDirectory(directory);
    if (!problem.empty()) Refuse(problem);
    if (chdir(directory.c_str()) != 0)
      Refuse("--data-dir: cannot enter '" + directory +
             "': " + std::strerror(errno));
  }
  return {parsed.options.fullscreen, parsed.options.scale,
          parsed.options.aspect};
}

}  // namespace

void Start(int argc, char** argv) {
  const sdl::WindowSettings settings = ReadOptions(argc, argv);
  sdl::StartClock();
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_APP_NAME, "MORLEX");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "morlex: cannot start the display: %s\n",
                 SDL_GetError());
    std::exit(1);
  }
  SDL_EnableScreenSaver();
  if (!sdl::OpenWindow(settings)) {
    std::fprintf(stderr, "morlex: cannot open the window: %s\n",
                 SDL_GetError());
    SDL_Quit();
    std::exit(1);
  }
  sdl::PresentIfNeeded();
}

void Wait(WaitKind kind, std::int64_t deadlineMicros, int repeats) {
  if (kind == WaitKind::Input && repeats < 1) {
    // The first poll of an input loop sees the state that the previous one
    // saw: a loop that remembers its first poll (WaitMouseChange) must not
    // take a new press for the state it waits to change from.
    sdl::PresentIfNeeded();
    return;
  }
  sdl::PumpEvents();
  sdl::PresentIfNeeded();
  sdl::CloseIdleAudio();
  const std::int64_t presentCheck = sdl::NextPresentCheckMicros();
  switch (kind) {
    case WaitKind::Input:
      SleepForEvents(std::min({deadlineMicros, pc::NextDisplayChangeMicros(),
                               presentCheck}),
                     kLongestInputSleepMicros);
      return;
    case WaitKind::Device:
      if (deadlineMicros != kNoDeadline) {
        WaitForDevice(std::min(deadlineMicros, presentCheck));
        return;
      }
      [[fallthrough]];
    case WaitKind::Clock:
      if (repeats < kAwakeClockPolls) return;
      sdl::SleepMicros(kClockSliceMicros);
      return;
  }
}

void End() {
  sdl::CloseAudio();
  sdl::CloseWindow();
  SDL_Quit();
  std::exit(0);
}

}  // namespace host
