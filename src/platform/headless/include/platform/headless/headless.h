// The headless host's test interface: the script player
// (platform/replay/script_player.h tells its rules, platform/replay/script.h
// the script format) on a virtual machine clock that moves only by these
// rules:
//   - Wait(Clock) (a busy pause reading the time of day) advances it 1 ms,
//     or by the player's idle clock step when one is set and no step timed
//     `at T` waits (ScriptPlayer::SetIdleClockStep).
//   - Wait(Device, deadline) jumps to the deadline (1 ms when there is none
//     or it has passed).
//   - Wait(Input) (the game waits for the player) runs the script: it first
//     carries out every `snap`, `clock`, `env` and `check` step that comes
//     next, then one step that the player takes: `move`, `press`, `release`,
//     `buttons` or `key` is delivered to the devices, `wait S` advances the
//     clock S seconds, `idle N` lets N waits pass. A `click X Y` is three
//     such steps (move, press left, release), one per wait. When no step is
//     left, the wait first asks the script feeder, if one is set, for more;
//     when it adds none, the wait throws ScriptEnded.
//   - More than StallLimit seconds of machine time passing without an input
//     wait throws Stalled, so a loop that never ends fails a test instead of
//     hanging it.
// End() throws ProgramEnded, and so does a `close` step.
// A malformed line throws ScriptError naming its line number.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/devices.h"
#include "platform/replay/script.h"
#include "platform/replay/script_player.h"

namespace host::headless {

using ScriptEnded = host::replay::ScriptEnded;
using Stalled = host::replay::Stalled;
using ScriptError = host::script::ScriptError;
struct ProgramEnded : std::runtime_error {
  ProgramEnded() : std::runtime_error("the program has ended") {}
};

// Machine time 0, empty script, no snapshots, no audio; the time of day at
// machine time 0 is `startTimeOfDay`.
void Reset(double startTimeOfDay = 36000.0);

// Replaces the steps not yet run with the script's (LoadScript) or adds the
// script's steps after them (AppendScript).
void LoadScript(std::string_view script);
void AppendScript(std::string_view script);
bool ScriptFinished();
// Called when the game waits for the player and no step is left, so that a
// driver can decide the next steps from what the game shows (AppendScript).
// Reset removes it.
void SetScriptFeeder(std::function<void()> feeder);
// The script line of the step run last (0 before the first).
int ScriptLine();
// The player itself, for replays of recordings.
host::replay::ScriptPlayer& Player();

struct Snapshot {
  std::vector<std::uint8_t> page;  // the visible page, 320 x 200 indices
  pc::Frame frame;                 // what a player sees
  std::int64_t atMicros = 0;
};
// Takes a snapshot now, as a `snap` step does.
void TakeSnapshot(const std::string& name);
bool HasSnapshot(const std::string& name);
// Throws std::out_of_range when there is no snapshot of that name.
const Snapshot& SnapshotNamed(const std::string& name);

// The time of day now, seconds since midnight.
double CurrentTimeOfDay();
void SetTimeOfDay(double seconds);
void AdvanceMicros(std::int64_t micros);
void SetStallLimit(double seconds);  // 600 after Reset

struct AudioChunk {
  std::vector<std::uint8_t> samples;  // unsigned 8-bit, interleaved
  int rateHz = 0;
  int channels = 0;
  std::int64_t queuedAtMicros = 0;
};
const std::vector<AudioChunk>& CapturedAudio();
// Whether queued audio is kept for CapturedAudio (on after Reset); a long run
// turns it off so that the capture does not grow without end.
void SetAudioCapture(bool on);

// How many wait points of each kind the machine has passed since Reset,
// and the `repeats` that the last one was given.
struct WaitCounts {
  std::int64_t input = 0, clock = 0, device = 0;
  int lastRepeats = 0;
};
WaitCounts CountedWaits();

}  // namespace host::headless
