#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/globals.h"
#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "sound/wave.h"
#include "support/machine.h"

namespace {

namespace headless = host::headless;
using support::RunEnd;

// The effects as the game ships them, played through the card.
TEST(SoundEffects, PlayCleanlyForAsLongAsTheyShould) {
  struct Case {
    const char* name;
    double minSeconds, maxSeconds;
  };
  const Case cases[] = {
      {"click.mrx", 0.01, 0.15},  {"reveal.mrx", 0.01, 0.08},
      {"letter.mrx", 0.01, 0.15}, {"you_won.mrx", 1.0, 2.0},
      {"you_lost.mrx", 1.0, 2.0},
  };
  for (const Case& c : cases) {
    support::FreshMachine();
    pc::SetEnvironmentVariable("BLASTER", "A220 I5 D1 T3");
    const std::string path =
        pc::DosPathOf(std::string(MORLEX_BINARY_DIR) + "/data/" + c.name);
    ASSERT_EQ(support::RunScripted("", [&] { PlayWave(path); }),
              RunEnd::Returned)
        << c.name << ": " << support::TextRow(0);
    std::vector<std::uint8_t> heard;
    for (const auto& chunk : headless::CapturedAudio()) {
      EXPECT_EQ(chunk.channels, 1) << c.name;
      heard.insert(heard.end(), chunk.samples.begin(), chunk.samples.end());
    }
    ASSERT_FALSE(heard.empty()) << c.name;
    const double seconds =
        static_cast<double>(heard.size()) / headless::CapturedAudio()[0].rateHz;
    EXPECT_GE(seconds, c.minSeconds) << c.name;
    EXPECT_LE(seconds, c.maxSeconds) << c.name;
    // Silence at both ends, so that nothing clicks, and no sample at full
    // scale, where clipping would show.
    EXPECT_EQ(heard.front(), 128) << c.name;
    EXPECT_EQ(heard.back(), 128) << c.name;
    const auto [low, high] = std::minmax_element(heard.begin(), heard.end());
    EXPECT_GT(*low, 0) << c.name;
    EXPECT_LT(*high, 255) << c.name;
    // Loud enough to be heard over a room.
    EXPECT_GT(*high - *low, 80) << c.name;
  }
}

// A sound effect lasts as long as the DSP reset's pause and its samples:
// the blocks of a long one follow each other without a gap that a
// listener would hear as a drop-out, as they do on a DOS machine, where
// reading the next block and programming the card take microseconds.
TEST(SoundEffects, StartAfterTheResetAndPlayTheirBlocksBackToBack) {
  for (const char* name : {"you_won.mrx", "you_lost.mrx"}) {
    support::FreshMachine();
    pc::SetEnvironmentVariable("BLASTER", "A220 I5 D1 T3");
    const std::string path =
        pc::DosPathOf(std::string(MORLEX_BINARY_DIR) + "/data/" + name);
    std::int64_t calledAtMicros = 0;
    ASSERT_EQ(support::RunScripted("",
                                   [&] {
                                     calledAtMicros = host::NowMicros();
                                     PlayWave(path);
                                   }),
              RunEnd::Returned)
        << name;
    const auto& blocks = headless::CapturedAudio();
    ASSERT_GT(blocks.size(), 1u) << name;
    // The reset's 0.1 s, read on a time of day in single precision.
    EXPECT_LE(blocks[0].queuedAtMicros - calledAtMicros, 105000) << name;
    for (std::size_t i = 1; i < blocks.size(); ++i) {
      const auto& before = blocks[i - 1];
      const std::int64_t endsAtMicros =
          before.queuedAtMicros +
          static_cast<std::int64_t>(before.samples.size()) * 1000000 /
              before.rateHz;
      EXPECT_LE(blocks[i].queuedAtMicros - endsAtMicros, 100)
          << name << ", block " << i + 1;
    }
  }
}

}  // namespace
