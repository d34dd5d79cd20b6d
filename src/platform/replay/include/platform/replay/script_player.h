// Carries a script's steps out at the machine's wait points, on its own
// virtual clock (machine_time.h). The headless host runs tests with it; the
// real window's host replays recordings with it.
//   - A wait for input first runs the `snap`, `clock`, `env` and `check`
//     steps that come next, then one step that the player takes: an event
//     is delivered to the devices (`after S` moves the clock S seconds
//     first), `wait S` moves the clock S seconds, `idle N` lets this and
//     the next N - 1 waits for input pass. When no step is left, the wait
//     asks the feeder, if there is one, for more (Append); when it adds
//     none, the wait throws ScriptEnded.
//   - Other wait points move the clock and then deliver the events timed
//     `at T` whose time has come.
//   - `clock` and `env` steps at the head of a loaded script run at once,
//     so that a recording's start time and environment hold from its start.
//   - More than the stall limit of machine time passing without a wait for
//     input throws Stalled, so a loop that never ends fails instead of
//     hanging.
//   - A check that fails, or a step that the run cannot have reached where
//     the game now is, throws ReplayMismatch.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/replay/script.h"

namespace host::replay {

struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the input script has ended") {}
};
struct Stalled : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The game does not do what the script or recording says it did.
struct ReplayMismatch : std::runtime_error {
  ReplayMismatch(int line, const std::string& message);
  int line;
};

// Puts an event into the devices; true when it is the window's close.
bool DeliverEvent(const script::Action& event);

class ScriptPlayer {
 public:
  enum class Outcome { Continue, WindowClosed };

  // Machine time 0, no steps; the time of day at machine time 0.
  void Reset(double startTimeOfDay);
  // Replaces the steps not yet run (Load) or adds steps after them.
  void Load(std::vector<script::Step> steps);
  void Append(std::vector<script::Step> steps);
  bool Finished() const { return steps_.empty() && idleLeft_ == 0; }
  // The script line of the step run last (0 before the first).
  int Line() const { return lastLine_; }

  std::int64_t NowMicros() const { return nowMicros_; }
  double StartTimeOfDay() const { return startTimeOfDay_; }
  double CurrentTimeOfDay() const;
  void SetTimeOfDay(double seconds);
  void AdvanceMicros(std::int64_t micros) { nowMicros_ += micros; }
  void SetStallLimit(double seconds);
  // How far a busy pause's read of the clock moves it while no step timed
  // `at T` waits, when no input can arrive during the pause: a step longer
  // than the pause ends it in two reads. 0 (after Reset) keeps the 1 ms of
  // machine_time.h.
  void SetIdleClockStep(std::int64_t micros) { idleClockStepMicros_ = micros; }

  Outcome Wait(host::WaitKind kind, std::int64_t deadlineMicros);
  // The program has ended, or a `close` step was run: runs the checks that
  // follow; throws ReplayMismatch when the script goes on beyond them.
  void Finish();

  void SetSnapHandler(std::function<void(const std::string&)> handler) {
    snapHandler_ = std::move(handler);
  }
  void SetFeeder(std::function<void()> feeder) { feeder_ = std::move(feeder); }

 private:
  // Every wait point but a wait for input goes through Wait's short path to
  // RunDueEvents, a pause a thousand times a second of machine time; taking
  // a step off the script stays out of that path, so that a wait point with
  // nothing due sets up no step's frame (which the sanitizers pay for).
  Outcome RunDueEvents();
  bool DeliverFrontStep();
  Outcome WaitForInput();
  void RunCheck(const script::Check& check, int line) const;
  void CheckStall() const;

  std::int64_t nowMicros_ = 0;
  double startTimeOfDay_ = 36000.0;
  std::int64_t lastInputMicros_ = 0;
  std::int64_t stallLimitMicros_ = 600'000'000;
  std::int64_t idleClockStepMicros_ = 0;
  std::deque<script::Step> steps_;
  std::int64_t idleLeft_ = 0;
  int lastLine_ = 0;
  std::function<void(const std::string&)> snapHandler_;
  std::function<void()> feeder_;
};

}  // namespace host::replay
