// What the headless host costs the tests: the whole program from start-up
// to QUIT with one game won on the way (the data directory found, the font
// loaded, the sound question, the title and its dissolve, the menu, the
// mine count, the board, the result, the name keyboard and the high-score
// file created and written), with sound off and on; and the soak's random
// games, a hundred per iteration.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "../tests/support/game_script.h"
#include "app/game_files.h"
#include "app/globals.h"
#include "app/startup.h"
#include "platform/boot.h"
#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "support/soak.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;

using support::TempDirectory;

// The program from the start on a fresh machine, as far as the script goes.
void RunProgram(const TempDirectory& data, const std::string& script) {
  host::headless::Reset();
  pc::DescribeProgramFiles({kFontFile, {kHighScoreFile}});
  pc::ResetMachine();
  ResetGlobals();
  pc::SetDataDirectoryCandidates({data.Path().string()});
  pc::SetWideSearchEnabled(false);
  pc::SetOverlayDirectory("");
  host::headless::SetAudioCapture(false);
  host::headless::LoadScript(script);
  try {
    RunMorlex();
  } catch (const host::headless::ScriptEnded&) {
  } catch (const host::headless::ProgramEnded&) {
  }
}

void WholeProgram(benchmark::State& state) {
  const bool sound = state.range(0) != 0;
  const TempDirectory data;
  data.HoldGameData();
  // The same start gives the same board: play up to it once to find the
  // clicks that win it.
  support::Script script;
  script.Key(sound ? "1" : "2").Click(232, 152).Click(96, 64).Click(220, 144);
  // A win in less than half a second would store no time at all.
  script.Wait(30);
  RunProgram(data, script.Text());
  support::View view = support::CoveredView();
  const auto clicks = support::Minefield::FromGrid().ClicksToWin(view);
  for (auto [c, r] : clicks) {
    auto [x, y] = support::CellPoint(c, r);
    script.Click(x, y);
  }
  script.Click(204, 96).Click(216, 144).Click(160, 128);
  state.counters["clicks"] = static_cast<double>(clicks.size());

  for (auto _ : state) {
    fs::remove(data.Path() / "morlex.hsc");
    RunProgram(data, script.Text());
    if (highScoreRecord.seconds == 0 || gameState != 1)
      state.SkipWithError("the scripted game did not end in a record");
  }
}
BENCHMARK(WholeProgram)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("sound")
    ->Unit(benchmark::kMillisecond);

void SoakGames(benchmark::State& state) {
  support::SoakOptions options;
  options.games = 100;
  std::uint32_t seed = 1;
  for (auto _ : state) {
    options.seed = seed++;
    const support::SoakResult result = support::RunSoak(options);
    if (!result.failure.empty()) state.SkipWithError(result.failure.c_str());
  }
  state.counters["games/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * options.games,
      benchmark::Counter::kIsRate);
}
BENCHMARK(SoakGames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
