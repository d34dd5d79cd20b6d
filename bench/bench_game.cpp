// What a game costs on the headless host: a whole scripted game from the
// empty board to the result, the flood reveal at its cheapest and dearest,
// and the title's dissolve with sound off. Heap allocations are counted
// alongside the time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "../tests/support/game_script.h"
#include "app/globals.h"
#include "app/random.h"
#include "game/board.h"
#include "game/play.h"
#include "gfx/draw.h"
#include "input/mouse.h"
#include "platform/boot.h"
#include "platform/devices/devices.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "ui/title.h"

namespace {
std::atomic<long> allocations{0};
}

// The counting allocator hands out malloc'd blocks, which its own deletes
// free; the compiler cannot see that they pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t bytes) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

// Every glyph a small checkerboard, so text costs what a full font costs.
void LoadCheckerFont() {
  for (int code = 1; code < 128; ++code)
    for (int col = 1; col <= 5; ++col)
      for (int row = 1; row <= 6; ++row)
        glyphTable[code][col][row] = static_cast<std::int16_t>((col + row) & 1);
}

void FreshMachine() {
  host::headless::Reset();
  pc::ResetMachine();
  ResetGlobals();
  LoadCheckerFont();
  LoadInterruptStub();
  MouseReset();
  SetMouseRangeX(0, 319);
  SetMouseRangeY(0, 200);
  soundOn = 0;
}

// Runs `routine` under `script` until it returns or the script runs out.
template <typename Routine>
void RunScripted(const std::string& script, Routine routine) {
  host::headless::LoadScript(script);
  try {
    routine();
  } catch (const host::headless::ScriptEnded&) {
  } catch (const host::headless::ProgramEnded&) {
  }
}

void ReportAllocations(benchmark::State& state, long before) {
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocations.load() - before),
                         benchmark::Counter::kAvgIterations);
}

// 80 mines from a fixed seed; every safe cell clicked until the game is won.
// The script ends at the result dialog, before the high-score file.
void WholeGame(benchmark::State& state) {
  FreshMachine();
  SetPages(0, 0);
  mineCount = 80;
  SeedRandom(4242.0f);
  NewGame();
  support::View view(18, std::string(30, '.'));
  support::Script script;
  const auto clicks = support::Minefield::FromGrid().ClicksToWin(view);
  for (auto [c, r] : clicks) {
    auto [x, y] = support::CellPoint(c, r);
    script.Click(x, y);
  }
  state.counters["clicks"] = static_cast<double>(clicks.size());

  const long before = allocations.load();
  for (auto _ : state) {
    FreshMachine();
    SetPages(0, 0);
    mineCount = 80;
    SeedRandom(4242.0f);
    NewGame();
    RunScripted(script.Text(), [] { PlayGame(); });
    benchmark::DoNotOptimize(gameState);
  }
  ReportAllocations(state, before);
}
BENCHMARK(WholeGame)->Unit(benchmark::kMillisecond);

// One mine, the flood started from the first cell in scan order (one pass
// opens the board) or from the last (the board opens a little per pass).
void FloodReveal(benchmark::State& state) {
  const bool fromLast = state.range(0) != 0;
  FreshMachine();
  SetPages(0, 0);
  int passes = 0;
  const long before = allocations.load();
  for (auto _ : state) {
    for (auto& column : viewGrid)
      for (auto& cell : column) cell = 9;
    for (auto& column : mineGrid)
      for (auto& cell : column) cell = 0;
    mineGrid[fromLast ? 1 : 30][fromLast ? 1 : 18] = 1;
    viewGrid[fromLast ? 30 : 1][fromLast ? 18 : 1] = 0;
    passes = 0;
    do {
      revealedInPass = 0;
      FloodRevealPass();
      ++passes;
    } while (revealedInPass != 0);
    benchmark::DoNotOptimize(pc::PagePixels(0));
  }
  state.counters["passes"] = passes;
  ReportAllocations(state, before);
}
BENCHMARK(FloodReveal)->Arg(0)->Arg(1)->ArgName("fromLastCell");

// The title page, the OK press and the 70 blocks, sound off.
void Dissolve(benchmark::State& state) {
  const std::string script = support::Script().Click(232, 152).Text();
  const long before = allocations.load();
  for (auto _ : state) {
    FreshMachine();
    SeedRandom(1.0f);
    RunScripted(script, [] { TitleScreen(); });
    benchmark::DoNotOptimize(pc::PagePixels(0));
  }
  ReportAllocations(state, before);
}
BENCHMARK(Dissolve)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
