// What the hosts pay per wait point for the picture: an unchanged frame
// (the common case while the player thinks) and a changed one.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/boot.h"
#include "platform/devices/devices.h"
#include "platform/machine.h"

namespace {

void ShowBannerText() {
  pc::ResetMachine();
  pc::SetTextColour(30, 4);
  for (int row = 0; row < 20; ++row) {
    // The space after the second \xBA ends the hex escape; without it the b of "blinking" would be
    // read as one more hex digit.
    pc::WriteText("\xBA MORLEX \xBA blinking line of the sound question");
    pc::NewLine();
  }
}

void ShowGraphicsWithPointer() {
  pc::ResetMachine();
  pc::SetGraphicsMode();
  std::memset(pc::PagePixels(0), 7, pc::kScreenWidth * pc::kScreenHeight);
  pc::Registers show{1, 0, 0, 0};
  // Function 1 of the mouse interrupt 0x33 shows the pointer, so the picture under test has one to
  // draw.
  pc::Interrupt(0x33, show);
  pc::SetMousePosition(320, 100);
}

void UnchangedFrame(benchmark::State& state, void (*show)()) {
  show();
  pc::Frame frame;
  // One untimed render with true fills the frame first, so the timed calls with false find a
  // picture that nothing has drawn on since.
  pc::RenderDisplay(frame, true);
  while (state.KeepRunning())
    benchmark::DoNotOptimize(pc::RenderDisplay(frame, false));
}
BENCHMARK_CAPTURE(UnchangedFrame, Text, ShowBannerText);
BENCHMARK_CAPTURE(UnchangedFrame, GraphicsWithPointer, ShowGraphicsWithPointer);

void TextFrame(benchmark::State& state) {
  ShowBannerText();
  pc::Frame frame;
  while (state.KeepRunning())
    benchmark::DoNotOptimize(pc::RenderDisplay(frame, true));
}
BENCHMARK(TextFrame);

void PointerMove(benchmark::State& state) {
  ShowGraphicsWithPointer();
  pc::Frame frame;
  int x = 0;
  while (state.KeepRunning()) {
    // The mask keeps x within 0 to 511 and wraps it, 512 & 511 being 0, so successive positions
    // always differ.
    pc::SetMousePosition(x++ & 511, 100);
    benchmark::DoNotOptimize(pc::RenderDisplay(frame, false));
  }
}
BENCHMARK(PointerMove);

}  // namespace

BENCHMARK_MAIN();
