// What the drawing operations and one full-page present cost.
#include <benchmark/benchmark.h>

#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "platform/boot.h"
#include "platform/devices/devices.h"
#include "platform/machine.h"

namespace {

// Each benchmark here calls this before its timed loop, because they share one process and would
// otherwise start from the pages and globals that the previous one left.
void StartGraphics() {
  pc::ResetMachine();
  ResetGlobals();
  SetPages(0, 0);
}

// The covered board of a new game: the panel and 30 x 18 cells.
void DrawCoveredBoard() {
  DrawRaisedBox(0, 0, 319, 199, 0);
  // Both corners of a box count, so a cell at x = 10 covers 10 to 19 and the next starts at 20
  // without a gap.
  for (int x = 10; x <= 300; x += 10)
    for (int y = 10; y <= 180; y += 10) DrawRaisedBox(x, y, x + 9, y + 9, 7);
}

void FillScreen(benchmark::State& state) {
  StartGraphics();
  int colour = 0;
  while (state.KeepRunning()) {
    // The mask cycles the colour through 0 to 15, so each fill writes a different value from the
    // one before.
    FillBox(0, 0, 319, 199, static_cast<float>(colour++ & 15));
    benchmark::DoNotOptimize(pc::PagePixels(0));
  }
  state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(FillScreen);

void RaisedCell(benchmark::State& state) {
  StartGraphics();
  while (state.KeepRunning()) {
    DrawRaisedBox(100, 100, 109, 109, 7);
    benchmark::DoNotOptimize(pc::PagePixels(0));
  }
}
BENCHMARK(RaisedCell);

void CoveredBoard(benchmark::State& state) {
  StartGraphics();
  while (state.KeepRunning()) {
    DrawCoveredBoard();
    benchmark::DoNotOptimize(pc::PagePixels(0));
  }
  // One iteration draws 541 boxes: the panel and 30 * 18 = 540 cells.
  state.SetItemsProcessed(state.iterations() * 541);
}
BENCHMARK(CoveredBoard);

// A line of 44 characters, the longest the game draws, in a full font.
void TextLine(benchmark::State& state) {
  StartGraphics();
  // The product makes the pattern depend on the character: an even code such as T (84) sets only
  // the 9 cells where column and row are both odd, an odd one such as e (101) the other 21 of 30.
  for (int code = 1; code < 128; ++code)
    for (int col = 1; col <= 5; ++col)
      for (int row = 1; row <= 6; ++row)
        glyphTable[code][col][row] =
            static_cast<std::int16_t>((code + col * row) % 2);
  const std::string line = "The quick brown fox jumps over the lazy dog.";
  while (state.KeepRunning()) {
    DrawText(20, 100, line, 7);
    benchmark::DoNotOptimize(pc::PagePixels(0));
  }
  // Items are characters, so the reported rate is per character and not per line.
  state.SetItemsProcessed(state.iterations() *
                          static_cast<int64_t>(line.size()));
}
BENCHMARK(TextLine);

void CopyWholePage(benchmark::State& state) {
  StartGraphics();
  while (state.KeepRunning()) {
    CopyPage(0, 1);
    benchmark::DoNotOptimize(pc::PagePixels(1));
  }
}
BENCHMARK(CopyWholePage);

// The page through the palette into the frame a host shows.
void PresentPage(benchmark::State& state) {
  StartGraphics();
  // Drawn once, outside the timing; passing true below then asks for a full render although the
  // page stays the same.
  DrawCoveredBoard();
  pc::Frame frame;
  while (state.KeepRunning()) {
    pc::RenderDisplay(frame, true);
    benchmark::DoNotOptimize(frame.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * 320 * 200);
}
BENCHMARK(PresentPage);

}  // namespace

BENCHMARK_MAIN();
