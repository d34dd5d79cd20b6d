#include "platform/session/session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>

#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "platform/machine_time.h"
#include "platform/replay/fingerprint.h"
#include "platform/replay/recorder.h"
#include "platform/replay/script_player.h"

namespace host::session {
namespace {

using pc::GetEnvironment;
using pc::NextDisplayChangeMicros;
using pc::ObserveKeptFiles;
using replay::DeliverEvent;
using replay::Recorder;
using replay::ReplayMismatch;
using replay::ScriptEnded;
using replay::ScriptPlayer;
using replay::Stalled;
using script::Timing;

enum class Mode { Live, Replay };

struct Live {
  std::string gameVersion;
  std::deque<script::Action> pending;
  Recorder recorder;
  bool begun = false;
  std::optional<script::Move> lastMove;
  bool buttonsUnpolled = false;  // changed at a busy wait since the last poll
};

struct Replay {
  std::string name;
  std::string gameVersion;
  script::Script recording;
  ScriptPlayer player;
  bool begun = false;
  bool closedByViewer = false;
  std::optional<int> verdict;  // set when the replay has failed
  std::string failure;         // why, as ReportFailure said it
};

Mode mode = Mode::Live;
LiveHost* liveHost = nullptr;
std::int64_t realStartMicros = 0;
std::int64_t machineMicros = 0;
double startTimeOfDay = 0;
std::unique_ptr<Live> live;
std::unique_ptr<Replay> replay;

std::int64_t RealNow() { return liveHost->RealMicros() - realStartMicros; }

void RecordKeptFile(const std::string& name,
                    const std::vector<std::uint8_t>& bytes) {
  if (live) live->recorder.KeptFile(name, bytes);
}

// The first wait point comes after the machine's reset, which the header's
// environment must follow.
void BeginLive() {
  live->begun = true;
  if (!live->recorder.Active()) return;
  ObserveKeptFiles(RecordKeptFile);
  live->recorder.Begin(live->gameVersion, startTimeOfDay,
                       GetEnvironment("BLASTER"));
}

void Deliver(const script::Action& event, Timing timing, std::int64_t micros) {
  if (live->recorder.Active()) live->recorder.Event(event, timing, micros);
  if (DeliverEvent(event)) host::End();
}

// Events that came while the game was busy reach the devices at this wait
// point, as a DOS machine would have taken them meanwhile; but a second
// change of the buttons waits for the game to poll the first, so that a
// quick click during a pause still counts.
void DeliverAllPending() {
  // Closing the window, or a signal, ends the game at once, even behind a
  // click that waits for the game to look at the mouse.
  if (std::any_of(live->pending.begin(), live->pending.end(),
                  [](const script::Action& event) {
                    return std::holds_alternative<script::Close>(event);
                  }))
    Deliver(script::Close{}, Timing::At, machineMicros);
  while (!live->pending.empty()) {
    const script::Action event = live->pending.front();
    const bool buttons = std::holds_alternative<script::Buttons>(event);
    if (buttons && live->buttonsUnpolled) return;
    live->buttonsUnpolled = live->buttonsUnpolled || buttons;
    live->pending.pop_front();
    Deliver(event, Timing::At, machineMicros);
  }
}

// One event; pointer moves that queued up behind each other count as the
// last of them.
script::Action TakeOneEvent() {
  std::deque<script::Action>& pending = live->pending;
  script::Action event = pending.front();
  pending.pop_front();
  while (std::holds_alternative<script::Move>(event) && !pending.empty() &&
         std::holds_alternative<script::Move>(pending.front())) {
    event = pending.front();
    pending.pop_front();
  }
  return event;
}

void PaceTo(std::int64_t micros, bool deliver) {
  if (deliver) DeliverAllPending();
  while (RealNow() < micros) {
    liveHost->Sleep(micros + realStartMicros);
    if (deliver) DeliverAllPending();
  }
}

void LiveWait(host::WaitKind kind, std::int64_t deadlineMicros, int repeats) {
  if (!live->begun) BeginLive();
  liveHost->Pump();
  if (kind != host::WaitKind::Input) {
    machineMicros = MachineTimeAfterWait(kind, deadlineMicros, machineMicros);
    PaceTo(machineMicros, true);
    return;
  }
  live->buttonsUnpolled = false;
  // The first poll of an input loop sees the state that the previous one
  // saw: a loop that remembers its first poll (WaitMouseChange) must not
  // take a new press for the state it waits to change from.
  const bool firstPoll = repeats < 1;
  // Nothing changes until the player does something, or the picture by
  // itself: sleep until then.
  if (live->pending.empty() && !firstPoll) {
    const std::int64_t change = NextDisplayChangeMicros();
    if (change == host::kNoDeadline)
      liveHost->Sleep(host::kNoDeadline);
    else if (change > RealNow())
      liveHost->Sleep(change + realStartMicros);
  }
  const std::int64_t behind =
      std::max<std::int64_t>(RealNow() - machineMicros, 0);
  if (live->pending.empty() || firstPoll) {
    const std::int64_t change = NextDisplayChangeMicros();
    if (change != host::kNoDeadline && change <= machineMicros + behind) {
      machineMicros += behind;
      if (live->recorder.Active()) live->recorder.Pause(behind);
    } else if (live->recorder.Active()) {
      live->recorder.IdleWait();
    }
    return;
  }
  machineMicros += behind;
  const script::Action event = TakeOneEvent();
  Deliver(event, behind > 0 ? Timing::After : Timing::NextInputWait, behind);
}

void ReportFailure(const std::string& what) {
  if (replay->failure.empty()) replay->failure = what;
  const std::string& recorded = replay->recording.gameVersion;
  std::fprintf(stderr, "morlex: %s: %s\n", replay->name.c_str(), what.c_str());
  if (recorded != replay->gameVersion)
    std::fprintf(stderr,
                 "morlex: it was recorded by MORLEX %s; this is MORLEX %s\n",
                 recorded.c_str(), replay->gameVersion.c_str());
}

// Ends the program, whose end then returns this verdict.
[[noreturn]] void StopReplay(const std::string& what) {
  ReportFailure(what);
  replay->verdict = kReplayDiffers;
  host::End();
}

void ReplayWait(host::WaitKind kind, std::int64_t deadlineMicros) {
  ScriptPlayer& player = replay->player;
  if (!replay->begun) {
    replay->begun = true;
    player.Load(replay->recording.steps);
  }
  if (liveHost) liveHost->Pump();
  if (replay->closedByViewer) host::End();
  ScriptPlayer::Outcome outcome = ScriptPlayer::Outcome::Continue;
  try {
    outcome = player.Wait(kind, deadlineMicros);
  } catch (const ReplayMismatch& mismatch) {
    replay->failure = mismatch.what();
    StopReplay(mismatch.what() +
               std::string("; the replay no longer follows it"));
  } catch (const Stalled& stalled) {
    StopReplay(std::string("the game runs on without waiting for input (") +
               stalled.what() + ")");
  } catch (const ScriptEnded&) {
    std::fprintf(stderr,
                 "morlex: %s ends at line %d without its 'end': the recorded "
                 "run stopped there unfinished, and so does its replay\n",
                 replay->name.c_str(), player.Line());
    replay->verdict = kReplayMatched;
    host::End();
  }
  machineMicros = player.NowMicros();
  if (liveHost) PaceTo(machineMicros, false);
  if (outcome == ScriptPlayer::Outcome::WindowClosed) host::End();
}

}  // namespace

bool StartLive(LiveHost& given, const LiveSettings& settings,
               std::string& error) {
  mode = Mode::Live;
  liveHost = &given;
  realStartMicros = liveHost->RealMicros();
  machineMicros = 0;
  // Whole microseconds, as the recording keeps it, so that the replay
  // seeds the random generator alike.
  startTimeOfDay = std::llround(settings.startTimeOfDay * 1e6) / 1e6;
  live = std::make_unique<Live>();
  live->gameVersion = settings.gameVersion;
  return settings.recordingPath.empty() ||
         live->recorder.Open(settings.recordingPath, error);
}

void StartReplay(LiveHost* given, const ReplaySettings& settings,
                 script::Script recording) {
  mode = Mode::Replay;
  liveHost = given;
  realStartMicros = liveHost ? liveHost->RealMicros() : 0;
  machineMicros = 0;
  replay = std::make_unique<Replay>();
  replay->name = settings.recordingName;
  replay->gameVersion = settings.gameVersion;
  replay->recording = std::move(recording);
  if (replay->recording.gameVersion != settings.gameVersion)
    std::fprintf(stderr,
                 "morlex: %s was recorded by MORLEX %s; this is MORLEX %s, "
                 "which may play it differently\n",
                 settings.recordingName.c_str(),
                 replay->recording.gameVersion.c_str(),
                 settings.gameVersion.c_str());
  replay->player.Reset(0);
  if (settings.endAtLastStep) replay->player.SetFeeder([] { host::End(); });
  ObserveKeptFiles(nullptr);
}

bool Replaying() { return mode == Mode::Replay; }

std::string ReplayFailure() {
  return mode == Mode::Replay && replay ? replay->failure : std::string();
}
bool Headless() { return mode == Mode::Replay && liveHost == nullptr; }

std::int64_t NowMicros() {
  return mode == Mode::Replay ? replay->player.NowMicros() : machineMicros;
}

double StartTimeOfDay() {
  return mode == Mode::Replay ? replay->player.StartTimeOfDay()
                              : startTimeOfDay;
}

void Wait(host::WaitKind kind, std::int64_t deadlineMicros, int repeats) {
  if (mode == Mode::Replay)
    ReplayWait(kind, deadlineMicros);
  else
    LiveWait(kind, deadlineMicros, repeats);
}

void QueueKey(const std::string& key) {
  if (mode == Mode::Live && live && !key.empty())
    live->pending.push_back(script::Key{key});
}

void QueueMouseMove(int driverX, int driverY) {
  if (mode != Mode::Live || !live) return;
  // The window reports moves finer than the driver's units.
  if (live->lastMove && live->lastMove->driverX == driverX &&
      live->lastMove->driverY == driverY)
    return;
  live->lastMove = script::Move{driverX, driverY};
  live->pending.push_back(*live->lastMove);
}

void QueueMouseButtons(int buttons) {
  if (mode == Mode::Live && live)
    live->pending.push_back(script::Buttons{buttons});
}

void QueueClose() {
  if (mode == Mode::Live && live)
    live->pending.push_back(script::Close{});
  else if (mode == Mode::Replay && replay)
    replay->closedByViewer = true;
}

int Finish() {
  if (mode == Mode::Live) {
    if (live) live->recorder.Finish();
    return 0;
  }
  if (replay->verdict) return *replay->verdict;
  if (replay->closedByViewer) {
    std::fprintf(stderr, "morlex: the replay of %s was stopped\n",
                 replay->name.c_str());
    return kReplayMatched;
  }
  try {
    replay->player.Finish();
  } catch (const ReplayMismatch& mismatch) {
    ReportFailure(mismatch.what());
    return kReplayDiffers;
  }
  std::fprintf(stderr, "morlex: the replay of %s matches its recording\n",
               replay->name.c_str());
  return kReplayMatched;
}

}  // namespace host::session
