// Replaying a recording headless, as `morlex --replay=FILE --headless`
// does: the recording read and checked, a scratch directory made with the
// game's data, the whole program run from start-up through a won game, the
// name keyboard and the high-score file to QUIT, and the recording's checks
// of the final picture and the high-score file.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/support/game_script.h"
#include "platform/headless/headless.h"
#include "platform/replay/fingerprint.h"
#include "platform/replay/script.h"
#include "support/replay.h"

namespace {

namespace script = host::script;

const std::string kHeader = "morlex-recording 1\nversion bench\n";

support::RunEnd Replay(const std::string& text) {
  support::ProgramRun run;
  host::headless::SetAudioCapture(false);
  return run.Run(script::Parse(text));
}

// A recording of a won game, made on the headless host: the game up to its
// board, whose mines then tell the winning clicks, and the fingerprints of
// where the whole run ends.
std::string WonGameRecording() {
  support::Script steps;
  steps.Key("2").Click(232, 152).Click(96, 64).Click(220, 144);
  // A win in less than half a second would store no time at all.
  steps.Wait(30);
  Replay(kHeader + steps.Text());
  support::View view = support::CoveredView();
  for (auto [c, r] : support::Minefield::FromGrid().ClicksToWin(view)) {
    auto [x, y] = support::CellPoint(c, r);
    steps.Click(x, y);
  }
  // QUIT ends the program while its button is held.
  steps.Click(204, 96).Click(216, 144).Move(160, 128).Press();
  std::string text = kHeader + steps.Text();
  support::ProgramRun run;
  run.Run(script::Parse(text));
  const std::vector<std::uint8_t> scores = run.FileBytes("morlex.hsc");
  text += script::FormatStep(
              {script::Check{"", host::replay::VisiblePictureFingerprint()}}) +
          "\n" +
          script::FormatStep({script::Check{
              "morlex.hsc",
              host::replay::Fingerprint(scores.data(), scores.size())}}) +
          "\nend\n";
  return text;
}

void ReplayedGames(benchmark::State& state) {
  const std::string recording = WonGameRecording();
  for (auto _ : state) {
    try {
      if (Replay(recording) != support::RunEnd::ProgramEnded)
        state.SkipWithError("the replay did not reach QUIT");
    } catch (const std::exception& failure) {
      state.SkipWithError(failure.what());
    }
  }
  state.counters["games/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["lines"] =
      static_cast<double>(std::count(recording.begin(), recording.end(), '\n'));
}
BENCHMARK(ReplayedGames)->Unit(benchmark::kMillisecond);

// Reading and checking the recording alone.
void ParsedRecording(benchmark::State& state) {
  const std::string recording = WonGameRecording();
  for (auto _ : state) benchmark::DoNotOptimize(script::Parse(recording));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(recording.size()));
}
BENCHMARK(ParsedRecording)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
