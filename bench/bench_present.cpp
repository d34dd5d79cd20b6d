// What the window pays to bring its picture up to date: the whole frame
// scaled to its shown size (after a page change or a resize), and the
// areas that a moved pointer reaches.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/present/picture_scaler.h"

namespace {

std::vector<std::uint32_t> Pattern(int width, int height) {
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < frame.size(); ++i)
    frame[i] = (i / 7 + i / 3) % 2 ? 0xFFAAAAAA : 0xFF0000AA;
  return frame;
}

// Arguments: frame width and height, shown width and height.
void WholeFrame(benchmark::State& state) {
  const int frameWidth = static_cast<int>(state.range(0));
  const int frameHeight = static_cast<int>(state.range(1));
  host::present::PictureScaler scaler;
  scaler.Configure(frameWidth, frameHeight, static_cast<int>(state.range(2)),
                   static_cast<int>(state.range(3)));
  const auto frame = Pattern(frameWidth, frameHeight);
  std::vector<std::uint32_t> shown(
      static_cast<std::size_t>(scaler.ShownWidth()) * scaler.ShownHeight());
  for (auto _ : state) {
    scaler.Scale(frame.data(), shown.data(), scaler.WholeArea());
    benchmark::DoNotOptimize(shown.data());
  }
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(shown.size()));
}
BENCHMARK(WholeFrame)
    ->Args({320, 200, 1280, 960})
    ->Args({720, 400, 1280, 960})
    ->Args({320, 200, 2880, 2160})
    ->Unit(benchmark::kMicrosecond);

// An 11 x 17 pointer moved by 3 pixels on the 320 x 200 page shown at
// 1280 x 960, into a window framebuffer's rows: redoing what it reaches.
void MovedPointer(benchmark::State& state) {
  host::present::PictureScaler scaler;
  scaler.Configure(320, 200, 1280, 960);
  const auto frame = Pattern(320, 200);
  std::vector<std::uint32_t> window(1280 * 960);
  for (auto _ : state) {
    scaler.Scale(frame.data(), window.data(), 1280,
                 scaler.Reached(150, 100, 163, 119));
    benchmark::DoNotOptimize(window.data());
  }
}
BENCHMARK(MovedPointer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
