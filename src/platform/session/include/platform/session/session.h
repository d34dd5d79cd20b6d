// The machine's clock and the player's input on a host that runs in real
// time (the desktop's window, the browser's page), played live (and
// perhaps recorded) or replayed from a recording. In every case
// the clock keeps the rules of machine_time.h, so that a recording replays
// exactly, headless or in the window.
//
// Live, the clock is paced to real time, and what the player does reaches
// the devices only at wait points:
//   - At other wait points the clock moves by the rules, the host sleeps
//     until real time has caught up with it, and every event that came
//     meanwhile is delivered there (recorded `at` that machine time), as a
//     DOS keyboard or mouse would have taken it during a busy pause.
//   - At a wait for input at most one event is delivered, after the clock
//     has moved up to real time (recorded `after` the jump). With nothing
//     waiting, the host may sleep for events and the wait passes without
//     moving the clock (recorded as `idle`), unless the display changes by
//     itself by then (blinking text): then the clock moves up to real time
//     (recorded as `wait`).
// A replay runs the recording through the script player, paced to real time
// in the window or as fast as it goes headless, in a scratch directory so
// that it never touches the player's own files.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/replay/script.h"

namespace host::session {

// What the live host does for the session.
class LiveHost {
 public:
  virtual ~LiveHost() = default;
  // Real time, monotonic, in microseconds.
  virtual std::int64_t RealMicros() = 0;
  // Handles the events that wait (they come back through the Queue calls)
  // and presents the display when it has changed.
  virtual void Pump() = 0;
  // Sleeps until real time `untilMicros` at most (host::kNoDeadline: until
  // an event), waking early when an event comes; then pumps. May return
  // early for the host's own reasons.
  virtual void Sleep(std::int64_t untilMicros) = 0;
};

struct LiveSettings {
  double startTimeOfDay = 0;
  std::string gameVersion;
  std::string recordingPath;  // "" records nothing
};
// False, with a message, when the recording cannot be written.
bool StartLive(LiveHost& liveHost, const LiveSettings& settings,
               std::string& error);

struct ReplaySettings {
  std::string recordingName;  // for messages
  std::string gameVersion;
  // A build that cannot catch exceptions (the page's) ends the program at
  // the recording's last step rather than unwind from the wait.
  bool endAtLastStep = false;
};
// `liveHost` null replays headless, as fast as it goes.
void StartReplay(LiveHost* liveHost, const ReplaySettings& settings,
                 host::script::Script recording);
bool Replaying();
bool Headless();

std::int64_t NowMicros();
double StartTimeOfDay();
void Wait(host::WaitKind kind, std::int64_t deadlineMicros, int repeats);

// Events from the live host; a replay takes none but the close.
void QueueKey(const std::string& key);
void QueueMouseMove(int driverX, int driverY);
void QueueMouseButtons(int buttons);
void QueueClose();

// The program ends: a recording gets its last lines, a replay its verdict.
// Returns the process's exit status.
int Finish();
// Why the replay stopped following its recording, naming the line ("" while
// it follows).
std::string ReplayFailure();

// Exit statuses of a replay.
constexpr int kReplayMatched = 0;
constexpr int kReplayRefused = 1;
constexpr int kReplayDiffers = 3;

}  // namespace host::session
