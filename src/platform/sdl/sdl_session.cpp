// The SDL2 host's side of the session (platform/session/session.h): real time,
// sleeping that wakes for window events, and the choice between a live run,
// perhaps recorded, and a replay in the window or headless.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/dos/dos.h"
#include "platform/host.h"
#include "platform/replay/replay_file.h"
#include "platform/sdl/sdl_host.h"
#include "platform/session/session.h"

#ifndef MORLEX_VERSION
#define MORLEX_VERSION "unknown"
#endif

namespace host {
namespace sdl {
namespace {

// A signal that comes just before a wait begins is seen at its end.
constexpr std::int64_t kLongestEventWaitMicros = 2000000;
constexpr std::int64_t kBusyPumpMicros = 1000;
constexpr std::int64_t kQuietPumpMicros = 1000000;
// A sleep this long is the game waiting, not pacing a busy loop: what it
// drew goes out first.
constexpr std::int64_t kLongSleepMicros = 5000;

class Window final : public session::LiveHost {
 public:
  std::int64_t RealMicros() override { return sdl::RealMicros(); }

  // Events come in at the sleeps, and the picture goes out before them; a
  // busy stretch of the game looks for both now and then. What a present's
  // round trip to the window system brings ends the next sleep at once
  // (WaitForEvents), so a present needs no pump of its own: at start the
  // window's first events wait until the first real picture is out.
  void Pump() override {
    PresentIfNeeded(true);
    // The busy pumps' beat starts at the first wait point.
    if (lastPumpMicros == 0) lastPumpMicros = sdl::RealMicros();
    if (sdl::RealMicros() - lastPumpMicros >= kBusyPumpMicros) PumpEvents();
    CloseIdleAudio();
  }

  void Sleep(std::int64_t untilMicros) override {
    const std::int64_t now = sdl::RealMicros();
    PresentIfNeeded(untilMicros - now < kLongSleepMicros);
    const std::int64_t until = std::min(
        {untilMicros, NextPresentCheckMicros(), NextAudioCheckMicros()});
    const bool quiet =
        WaitForEvents(std::min(until - now, kLongestEventWaitMicros));
    const bool sent =
        sdl::RealMicros() >= NextPresentCheckMicros() && PresentIfNeeded(true);
    // After a quiet sleep only a signal can wait, and a pump now and then
    // is soon enough for it.
    if (!quiet || sent ||
        sdl::RealMicros() - lastPumpMicros >= kQuietPumpMicros)
      PumpEvents();
    CloseIdleAudio();
  }

 private:
  void PumpEvents() {
    sdl::FinishWindowSetUp();
    sdl::PumpEvents();
    lastPumpMicros = sdl::RealMicros();
  }

  std::int64_t lastPumpMicros = 0;
};

Window window;
std::unique_ptr<host::replay::Sandbox> sandbox;

// The replayed game runs in a scratch directory with copies of the data
// that this game would find, and the high-score file as the recording had
// it, so that the player's own files stay as they are.
bool PrepareReplay(const std::string& path, host::script::Script& recording,
                   std::string& error) {
  if (!host::replay::ReadRecording(path, recording, error)) return false;
  std::vector<std::string> candidates = pc::DataDirectoryCandidates();
  candidates.insert(candidates.begin(), pc::DosCurrentDirectory());
  const std::string data = host::replay::FindDataDirectory(candidates);
  if (data.empty()) {
    error =
        "cannot find the game's data (" + pc::DataMarker() + ") to replay with";
    return false;
  }
  sandbox = std::make_unique<host::replay::Sandbox>();
  if (!sandbox->Make(data, recording.files, error)) return false;
  if (chdir(sandbox->Directory().c_str()) != 0) {
    error = "cannot enter the replay's scratch directory: " +
            std::string(std::strerror(errno));
    return false;
  }
  return true;
}

}  // namespace

bool StartSession(const SessionOptions& options, std::string& error) {
  if (options.replayPath.empty()) {
    session::LiveSettings settings;
    settings.startTimeOfDay = StartWallTimeOfDay();
    settings.gameVersion = MORLEX_VERSION;
    settings.recordingPath = options.recordPath;
    return session::StartLive(window, settings, error);
  }
  host::script::Script recording;
  if (!PrepareReplay(options.replayPath, recording, error)) return false;
  session::StartReplay(options.headless ? nullptr : &window,
                       {options.replayPath, MORLEX_VERSION, false},
                       std::move(recording));
  return true;
}

}  // namespace sdl

std::int64_t NowMicros() { return session::NowMicros(); }
double StartTimeOfDay() { return session::StartTimeOfDay(); }

void Wait(WaitKind kind, std::int64_t deadlineMicros, int repeats) {
  session::Wait(kind, deadlineMicros, repeats);
}

}  // namespace host
