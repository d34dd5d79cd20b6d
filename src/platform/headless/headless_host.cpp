// The headless host: the script player's virtual clock and scripted input,
// captured snapshots and sound. The rules are in headless.h.
#include <map>

#include "platform/devices/devices.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/replay/script.h"

namespace host {
namespace headless {
namespace {

// Implements the host interface for tests by routing time and waits through one script player. A
// machine wait is counted, then handed to the player, which may deliver input, move the clock or
// throw. Snapshots and audio chunks are stamped with the player's clock, so they can be compared
// on one timeline. All state is file-wide, so a test calls Reset to drop what an earlier one left.
host::replay::ScriptPlayer player;
std::map<std::string, Snapshot> snapshots;
std::vector<AudioChunk> audio;
WaitCounts waits;
bool captureAudio = true;

}  // namespace

void Reset(double timeOfDay) {
  player.Reset(timeOfDay);
  player.SetSnapHandler(TakeSnapshot);
  player.SetFeeder(nullptr);
  captureAudio = true;
  snapshots.clear();
  audio.clear();
  waits = {};
}

void LoadScript(std::string_view script) {
  // Parsing finishes before the player is touched, so a malformed script throws and leaves the
  // pending steps as they were.
  player.Load(host::script::Parse(script).steps);
}

void AppendScript(std::string_view script) {
  player.Append(host::script::Parse(script).steps);
}

bool ScriptFinished() { return player.Finished(); }
void SetScriptFeeder(std::function<void()> feeder) {
  player.SetFeeder(std::move(feeder));
}
int ScriptLine() { return player.Line(); }
host::replay::ScriptPlayer& Player() { return player; }

void TakeSnapshot(const std::string& name) {
  Snapshot snapshot;
  const std::uint8_t* page = pc::PagePixels(pc::VisiblePage());
  // Copies 320 x 200 = 64000 bytes, because the page pointer must not be kept past the next wait
  // point.
  snapshot.page.assign(page, page + pc::kScreenWidth * pc::kScreenHeight);
  pc::RenderDisplay(snapshot.frame, true);
  snapshot.atMicros = player.NowMicros();
  // A repeated name overwrites the earlier snapshot, also for holders of a reference from
  // SnapshotNamed.
  snapshots[name] = std::move(snapshot);
}

bool HasSnapshot(const std::string& name) { return snapshots.count(name) > 0; }

const Snapshot& SnapshotNamed(const std::string& name) {
  auto found = snapshots.find(name);
  if (found == snapshots.end())
    throw std::out_of_range("no snapshot named '" + name + "'");
  return found->second;
}

double CurrentTimeOfDay() { return player.CurrentTimeOfDay(); }
void SetTimeOfDay(double seconds) { player.SetTimeOfDay(seconds); }
void AdvanceMicros(std::int64_t micros) { player.AdvanceMicros(micros); }
void SetStallLimit(double seconds) { player.SetStallLimit(seconds); }

// The reference is to the live list: a later QueueAudio may move its chunks, and Reset empties it.
const std::vector<AudioChunk>& CapturedAudio() { return audio; }
void SetAudioCapture(bool on) { captureAudio = on; }
WaitCounts CountedWaits() { return waits; }

}  // namespace headless

void Start(int, char**) {}
std::int64_t NowMicros() { return headless::player.NowMicros(); }
double StartTimeOfDay() { return headless::player.StartTimeOfDay(); }

void Wait(WaitKind kind, std::int64_t deadlineMicros, int repeats) {
  using namespace headless;
  // Counting comes before the player runs, so a wait that ends in an exception is still included.
  waits.lastRepeats = repeats;
  switch (kind) {
    case WaitKind::Clock:
      ++waits.clock;
      break;
    case WaitKind::Device:
      ++waits.device;
      break;
    case WaitKind::Input:
      ++waits.input;
      break;
  }
  if (player.Wait(kind, deadlineMicros) ==
      host::replay::ScriptPlayer::Outcome::WindowClosed)
    End();
}

void QueueAudio(const std::uint8_t* samples, std::size_t frames, int rateHz,
                int channels) {
  if (!headless::captureAudio) return;
  headless::AudioChunk chunk;
  // A frame holds one byte per channel: 100 stereo frames copy 200 bytes.
  chunk.samples.assign(samples,
                       samples + frames * static_cast<std::size_t>(channels));
  chunk.rateHz = rateHz;
  chunk.channels = channels;
  chunk.queuedAtMicros = headless::player.NowMicros();
  headless::audio.push_back(std::move(chunk));
}

// Unwinds through the game code to the test, so a handler for std::runtime_error on the way would
// stop it.
void End() { throw headless::ProgramEnded(); }

}  // namespace host
