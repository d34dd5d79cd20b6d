// What a sound effect costs on the headless host, where machine time is
// virtual: the machine time from PlayWave to the first sample handed to the
// host (the DSP reset's tenth of a second is most of it), and the real CPU
// time of emulating the card, the DMA controller and the game's busy waits
// for a whole effect. The SDL host sleeps through the same waits.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/game_files.h"
#include "app/globals.h"
#include "platform/boot.h"
#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "sound/wave.h"

namespace {

namespace headless = host::headless;

// The effects beside the build's binaries, in build/data.
std::string EffectPath(const std::string& name) {
  const std::filesystem::path data =
      std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() /
      "data" / name;
  return pc::DosPathOf(data.string());
}

void PlayEffect(benchmark::State& state, const std::string& name) {
  const std::string path = EffectPath(name);
  double latencyMicros = 0, playedMicros = 0, waitPoints = 0;
  for (auto _ : state) {
    state.PauseTiming();
    headless::Reset();
    pc::DescribeProgramFiles({kFontFile, {kHighScoreFile}});
    pc::ResetMachine();
    ResetGlobals();
    pc::SetEnvironmentVariable("BLASTER", "A220 I5 D1 T3");
    state.ResumeTiming();
    PlayWave(path);
    state.PauseTiming();
    const auto& chunks = headless::CapturedAudio();
    if (chunks.empty()) {
      state.SkipWithError("the effect did not play");
      break;
    }
    latencyMicros += static_cast<double>(chunks.front().queuedAtMicros);
    playedMicros += static_cast<double>(host::NowMicros());
    const headless::WaitCounts waits = headless::CountedWaits();
    waitPoints += static_cast<double>(waits.clock + waits.device);
    state.ResumeTiming();
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["machine_latency_ms"] = latencyMicros / n / 1000;
  state.counters["machine_ms"] = playedMicros / n / 1000;
  state.counters["wait_points"] = waitPoints / n;
}

void Reveal(benchmark::State& state) { PlayEffect(state, "reveal.mrx"); }
BENCHMARK(Reveal)->Unit(benchmark::kMicrosecond);

void Click(benchmark::State& state) { PlayEffect(state, "click.mrx"); }
BENCHMARK(Click)->Unit(benchmark::kMicrosecond);

void YouWon(benchmark::State& state) { PlayEffect(state, "you_won.mrx"); }
BENCHMARK(YouWon)->Unit(benchmark::kMicrosecond);

void YouLost(benchmark::State& state) { PlayEffect(state, "you_lost.mrx"); }
BENCHMARK(YouLost)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
