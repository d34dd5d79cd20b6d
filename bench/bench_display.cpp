// What the hosts pay per wait point for the picture: an unchanged frame
// (the common case while the player thinks) and a changed one.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/machine.h"
#include "platform/pc/devices.h"

namespace {

void ShowBannerText() {
  pc::ResetMachine();
  pc::SetTextColour(30, 4);
  for (int row = 0; row < 20; ++row) {
    pc::WriteText("\xBA MORLEX \xBA blinking line of the sound question");
    pc::NewLine();
  }
}

void ShowGraphicsWithPointer() {
  pc::ResetMachine();
  pc::SetGraphicsMode();
  std::memset(pc::PagePixels(0), 7, pc::kScreenWidth * pc::kScreenHeight);
  pc::Registers show{1, 0, 0, 0};
  pc::Interrupt(0x33, show);
  pc::SetMousePosition(320, 100);
}

void UnchangedTextFrame(benchmark::State& state) {
  ShowBannerText();
  pc::Frame frame;
  pc::RenderDisplay(frame, true);
  for (auto _ : state)
    benchmark::DoNotOptimize(pc::RenderDisplay(frame, false));
}
BENCHMARK(UnchangedTextFrame);

void UnchangedGraphicsFrame(benchmark::State& state) {
  ShowGraphicsWithPointer();
  pc::Frame frame;
  pc::RenderDisplay(frame, true);
  for (auto _ : state)
    benchmark::DoNotOptimize(pc::RenderDisplay(frame, false));
}
BENCHMARK(UnchangedGraphicsFrame);

void TextFrame(benchmark::State& state) {
  ShowBannerText();
  pc::Frame frame;
  for (auto _ : state) benchmark::DoNotOptimize(pc::RenderDisplay(frame, true));
}
BENCHMARK(TextFrame);

void PointerMove(benchmark::State& state) {
  ShowGraphicsWithPointer();
  pc::Frame frame;
  int x = 0;
  for (auto _ : state) {
    pc::SetMousePosition(x++ & 511, 100);
    benchmark::DoNotOptimize(pc::RenderDisplay(frame, false));
  }
}
BENCHMARK(PointerMove);

}  // namespace

BENCHMARK_MAIN();
