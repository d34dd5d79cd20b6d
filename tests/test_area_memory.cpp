// A blinking line's two pictures come back from memory, and only when every
// frame pixel that the shown pixels blend is as it was: what is put always
// equals a fresh scaling.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/present/area_memory.h"

namespace {

constexpr int kFrameWidth = 720, kFrameHeight = 400;
constexpr int kShownWidth = 640, kShownHeight = 480;

pc::Frame RandomFrame(unsigned seed) {
  std::mt19937 random(seed);
  pc::Frame frame{kFrameWidth, kFrameHeight, {}};
  frame.pixels.resize(static_cast<std::size_t>(kFrameWidth) * kFrameHeight);
  // Alpha stays at FF while the colours vary, so neighbouring pixels nearly always differ and a
  // wrongly placed or blended one shows.
  for (auto& pixel : frame.pixels) pixel = 0xFF000000u | (random() & 0xFFFFFFu);
  return frame;
}

// The blinking line of the sound question: 27 cells on text row 12.
constexpr pc::Rect kLine{9 * 26, 16 * 12, 9 * 27, 16};

// Colours every third column only, 81 pixels in each of the 16 rows, and leaves the random ones
// between, so two calls with the same colour give the same line.
void Blink(pc::Frame& frame, std::uint32_t colour) {
  for (int y = kLine.y; y < kLine.y + kLine.height; ++y)
    for (int x = kLine.x; x < kLine.x + kLine.width; x += 3)
      frame.pixels[static_cast<std::size_t>(y) * kFrameWidth + x] = colour;
}

TEST(AreaMemory, GivesBackOnlyWhatAFreshScalingWouldGive) {
  host::present::PictureScaler scaler;
  // 720 columns shrink to 640 and 400 rows grow to 480, so a shown pixel at the line's edge can
  // blend frame pixels from outside the line.
  scaler.Configure(kFrameWidth, kFrameHeight, kShownWidth, kShownHeight);
  host::present::AreaMemory memory;
  pc::Frame frame = RandomFrame(1);
  // The window's rows are longer than the picture.
  const int stride = kShownWidth + 16;
  std::vector<std::uint32_t> window(
      static_cast<std::size_t>(stride) * kShownHeight, 0);
  // The window starts as a whole picture; after this only PutChanged writes to it.
  scaler.Scale(frame.pixels.data(), window.data(), stride, scaler.WholeArea());

  struct Step {
    const char* what;
    void (*change)(pc::Frame&);
    pc::Rect changed;
    bool copied;
  };
  // The steps share one frame, memory and window, so their order matters: the first two blinks are
  // scaled, and the next two find those pictures again. Changes outside the line are not undone,
  // so they also hold for later steps.
  const Step steps[] = {
      {"blink off", [](pc::Frame& f) { Blink(f, 0xFF0000AA); }, kLine, false},
      {"blink on", [](pc::Frame& f) { Blink(f, 0xFFFFFF55); }, kLine, false},
      {"off again", [](pc::Frame& f) { Blink(f, 0xFF0000AA); }, kLine, true},
      {"on again", [](pc::Frame& f) { Blink(f, 0xFFFFFF55); }, kLine, true},
      {"off, with the pixel left of the line changed",
       [](pc::Frame& f) {
         Blink(f, 0xFF0000AA);
         // Column 233 of row 195, just outside the changed area that is passed on. The line itself
         // looks as in an earlier step, yet the kept picture must not be used.
         f.pixels[static_cast<std::size_t>(kLine.y + 3) * kFrameWidth +
                  kLine.x - 1] ^= 0x00FFFFFF;
       },
       kLine, false},
      {"on, with the pixel below the line changed",
       [](pc::Frame& f) {
         Blink(f, 0xFFFFFF55);
         // Row 208 is the first below the line, which ends at row 207.
         f.pixels[static_cast<std::size_t>(kLine.y + kLine.height) *
                      kFrameWidth +
                  kLine.x + 40] ^= 0x00FFFFFF;
       },
       kLine, false},
      {"the same pixels, one cell less wide",
       [](pc::Frame&) {},
       {kLine.x + 9, kLine.y, kLine.width - 9, kLine.height},
       false},
      {"a cell-sized change in the corner",
       [](pc::Frame& f) { f.pixels[0] ^= 0x00FFFFFF; },
       {0, 0, 9, 16},
       false},
      {"the corner back",
       [](pc::Frame& f) { f.pixels[0] ^= 0x00FFFFFF; },
       {0, 0, 9, 16},
       false},
      {"the corner changed again",
       [](pc::Frame& f) { f.pixels[0] ^= 0x00FFFFFF; },
       {0, 0, 9, 16},
       true},
      {"taller than a line of text: never kept",
       [](pc::Frame& f) { f.pixels[0] ^= 0x00FFFFFF; },
       {0, 0, 11, 17},
       false},
      {"and so not found again",
       [](pc::Frame& f) { f.pixels[0] ^= 0x00FFFFFF; },
       {0, 0, 11, 17},
       false},
  };
  for (const Step& step : steps) {
    step.change(frame);
    const host::present::AreaMemory::Put put =
        memory.PutChanged(scaler, frame, step.changed, window.data(), stride);
    EXPECT_EQ(put.copied, step.copied) << step.what;
    // Reached takes the last column and row themselves, hence the less one: the line covers
    // columns 234 to 476.
    EXPECT_TRUE(put.area ==
                scaler.Reached(step.changed.x, step.changed.y,
                               step.changed.x + step.changed.width - 1,
                               step.changed.y + step.changed.height - 1))
        << step.what;
    std::vector<std::uint32_t> fresh(static_cast<std::size_t>(kShownWidth) *
                                     kShownHeight);
    scaler.Scale(frame.pixels.data(), fresh.data(), scaler.WholeArea());
    // Right and bottom are one past the end. Rows start 656 pixels apart in the window but 640 in
    // the fresh picture, so each is compared on its own.
    for (int y = put.area.top; y < put.area.bottom; ++y)
      ASSERT_TRUE(std::equal(fresh.begin() + y * kShownWidth + put.area.left,
                             fresh.begin() + y * kShownWidth + put.area.right,
                             window.begin() + y * stride + put.area.left))
          << step.what << ": shown row " << y;
  }
}

}  // namespace
