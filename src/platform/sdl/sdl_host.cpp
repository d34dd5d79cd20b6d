// The SDL2 host: window, events, audio device.
#include <SDL.h>

#include <cstdlib>

#include "platform/host.h"

namespace host {

void Start(int, char**) { SDL_Init(SDL_INIT_TIMER); }
std::int64_t NowMicros() {
  return static_cast<std::int64_t>(SDL_GetPerformanceCounter() * 1e6 /
                                   SDL_GetPerformanceFrequency());
}
double StartTimeOfDay() { return 0.0; }
void Wait(WaitKind, std::int64_t, int) { SDL_Delay(1); }
void QueueAudio(const std::uint8_t*, std::size_t, int, int) {}
void End() {
  SDL_Quit();
  std::exit(0);
}

}  // namespace host
