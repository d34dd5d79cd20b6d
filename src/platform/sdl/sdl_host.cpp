// The SDL2 host: starts SDL and the window, and turns the machine's wait
// points into sleep, so that the game's busy loops cost the desktop next
// to nothing while the player thinks.
#include "platform/sdl/sdl_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/host.h"
#include "platform/pc/devices.h"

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

}  // namespace

void Start(int, char**) {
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
  if (!sdl::OpenWindow(sdl::WindowSettings{})) {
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
