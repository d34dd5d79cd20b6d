// What the window pays to bring its picture up to date: the whole frame
// scaled to its shown size (after a page change or a resize), and the
// areas that a moved pointer reaches.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/pc/picture_scaler.h"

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
  pc::PictureScaler scaler;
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
// 1280 x 960: finding what changed and redoing it.
void MovedPointer(benchmark::State& state) {
  pc::PictureScaler scaler;
  scaler.Configure(320, 200, 1280, 960);
  const auto before = Pattern(320, 200);
  auto after = before;
  for (int y = 100; y < 120; ++y)
    for (int x = 150; x < 164; ++x) after[y * 320 + x] ^= 0x00FFFFFF;
  std::vector<std::uint32_t> shown(1280 * 960);
  for (auto _ : state) {
    for (const auto& area : scaler.AreasToRedo(before.data(), after.data()))
      scaler.Scale(after.data(), shown.data(), area);
    benchmark::DoNotOptimize(shown.data());
  }
}
BENCHMARK(MovedPointer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
