// The card's 8-bit blocks on their way to the audio device: rate, level,
// continuity and the fades that keep the speaker from clicking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/present/audio_stream.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<std::uint8_t> Tone(int rateHz, double seconds, double toneHz,
                               int amplitude) {
  std::vector<std::uint8_t> samples(static_cast<std::size_t>(rateHz * seconds));
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::uint8_t>(
        std::lround(128 + amplitude * std::sin(2 * kPi * toneHz * i / rateHz)));
  return samples;
}

std::vector<std::uint8_t> Constant(std::size_t frames, std::uint8_t value) {
  return std::vector<std::uint8_t>(frames, value);
}

// Renders in device-sized pieces, as an audio callback would.
std::vector<float> Render(host::present::AudioStream& stream,
                          std::size_t frames, int channels = 1) {
  std::vector<float> out(frames * channels);
  for (std::size_t done = 0; done < frames; done += 512) {
    const std::size_t n = std::min<std::size_t>(512, frames - done);
    stream.Render(out.data() + done * channels, n);
  }
  return out;
}

float LargestStep(const std::vector<float>& out) {
  float largest = 0;
  for (std::size_t i = 1; i < out.size(); ++i)
    largest = std::max(largest, std::abs(out[i] - out[i - 1]));
  return largest;
}

TEST(AudioStream, CardSilenceAndAnEmptyQueueGiveExactZeros) {
  host::present::AudioStream stream(48000, 1);
  ASSERT_TRUE(stream.Ready());
  EXPECT_TRUE(stream.Idle());
  for (float sample : Render(stream, 4800)) ASSERT_EQ(sample, 0.0f);
  const auto midpoint = Constant(11025, 128);
  stream.Append(midpoint.data(), midpoint.size(), 11025, 1);
  for (float sample : Render(stream, 96000)) ASSERT_EQ(sample, 0.0f);
}

struct RateCase {
  int cardRateHz, deviceRateHz;
};

void PrintTo(const RateCase& c, std::ostream* os) {
  *os << c.cardRateHz << " Hz to " << c.deviceRateHz << " Hz";
}

class AudioStreamRates : public testing::TestWithParam<RateCase> {};

// A 441 Hz tone of 0.3 s keeps its pitch, length and level at the device
// rate, also right after a sound at another card rate.
TEST_P(AudioStreamRates, KeepPitchLengthAndLevel) {
  const RateCase c = GetParam();
  host::present::AudioStream stream(c.deviceRateHz, 1);
  const auto before = Tone(8000, 0.05, 300, 60);
  stream.Append(before.data(), before.size(), 8000, 1);
  Render(stream, c.deviceRateHz / 5);

  const auto tone = Tone(c.cardRateHz, 0.3, 441, 100);
  stream.Append(tone.data(), tone.size(), c.cardRateHz, 1);
  const auto out = Render(stream, c.deviceRateHz / 2);

  std::size_t first = out.size(), last = 0, crossings = 0;
  float peak = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (std::abs(out[i]) > 0.05f) {
      first = std::min(first, i);
      last = i;
    }
    peak = std::max(peak, std::abs(out[i]));
  }
  ASSERT_LT(first, last);
  for (std::size_t i = first + 1; i <= last; ++i)
    if ((out[i - 1] < 0) != (out[i] < 0)) ++crossings;
  const double seconds = static_cast<double>(last - first) / c.deviceRateHz;
  EXPECT_NEAR(seconds, 0.3, 0.01);
  EXPECT_NEAR(crossings / 2.0 / seconds, 441, 441 * 0.02);
  EXPECT_NEAR(peak, 100.0 / 128, 0.03);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AudioStreamRates,
    testing::Values(RateCase{11025, 48000}, RateCase{22050, 44100},
                    RateCase{8000, 48000}, RateCase{44100, 44100},
                    RateCase{45454, 48000}, RateCase{22222, 22050}));

TEST(AudioStream, FullScaleSoundStartsAndStopsWithoutAStep) {
  host::present::AudioStream stream(48000, 1);
  const auto loud = Constant(2205, 255);  // 0.2 s far off the midpoint
  stream.Append(loud.data(), loud.size(), 11025, 1);
  EXPECT_FALSE(stream.Idle());
  const auto out = Render(stream, 19200);
  EXPECT_TRUE(stream.Idle());
  EXPECT_LT(LargestStep(out), 0.02f);
  EXPECT_NEAR(*std::max_element(out.begin(), out.end()), 127.0 / 128, 0.02);
  EXPECT_NEAR(out.back(), 0.0f, 1e-6);
}

TEST(AudioStream, BlocksQueuedBeforeTheLastOneEndsJoinWithoutAFade) {
  host::present::AudioStream stream(48000, 1);
  const auto block = Constant(1103, 255);  // 0.1 s
  stream.Append(block.data(), block.size(), 11025, 1);
  auto out = Render(stream, 4000);  // 83 ms: the block is still playing
  stream.Append(block.data(), block.size(), 11025, 1);
  const auto rest = Render(stream, 9600);
  out.insert(out.end(), rest.begin(), rest.end());
  // From the end of the fade-in to the start of the fade-out of the
  // 0.2 s of sound, the level holds.
  for (std::size_t i = 400; i < 9000; ++i)
    ASSERT_GT(out[i], 0.95f) << "at frame " << i;
}

// The card hands over a sound's next block when the one before has ended,
// while the device asks for its buffers one buffer ahead of what it plays.
// With a lead of two buffers before a sound, the blocks still meet.
TEST(AudioStream, BlocksArrivingAsTheLastOneEndsJoinWithoutAGap) {
  constexpr int kDeviceHz = 48000;
  constexpr std::size_t kBufferFrames = 256;
  constexpr std::int64_t kBufferMicros = kBufferFrames * 1000000 / kDeviceHz;
  host::present::AudioStream stream(kDeviceHz, 1, 2 * kBufferMicros);
  const auto block = Constant(1103, 255);  // 0.1 s at 11025 Hz
  const std::int64_t blockMicros = 1103 * 1000000LL / 11025;
  std::vector<float> out(kBufferFrames * 120);  // 0.64 s
  int appended = 0;
  for (std::size_t k = 0; k * kBufferFrames < out.size(); ++k) {
    // Real time now: the device is about to play buffer k - 1 and asks for
    // buffer k; the card has started every block whose start has come.
    const std::int64_t nowMicros =
        static_cast<std::int64_t>(k) * kBufferMicros - kBufferMicros;
    while (appended < 4 && appended * blockMicros <= nowMicros) {
      stream.Append(block.data(), block.size(), 11025, 1);
      ++appended;
    }
    stream.Render(out.data() + k * kBufferFrames, kBufferFrames);
  }
  const auto first =
      std::find_if(out.begin(), out.end(), [](float s) { return s > 0.95f; });
  ASSERT_NE(first, out.end());
  // The 0.4 s of sound hold their level from the fade-in to the fade-out.
  const std::size_t start = first - out.begin();
  for (std::size_t i = start; i < start + 19000; ++i)
    ASSERT_GT(out[i], 0.95f) << "at frame " << i;
}

TEST(AudioStream, ASoundArrivingDuringTheFadeOutTakesOverSmoothly) {
  host::present::AudioStream stream(48000, 1);
  const auto block = Constant(1103, 255);
  stream.Append(block.data(), block.size(), 11025, 1);
  auto out = Render(stream, 4800 + 100);  // 2 ms past its end
  stream.Append(block.data(), block.size(), 11025, 1);
  const auto rest = Render(stream, 9600);
  out.insert(out.end(), rest.begin(), rest.end());
  EXPECT_LT(LargestStep(out), 0.02f);
}

TEST(AudioStream, ASoundAfterSilenceIsHeardWithinAFewMilliseconds) {
  host::present::AudioStream stream(48000, 1);
  Render(stream, 4800);
  const auto block = Constant(1103, 255);
  stream.Append(block.data(), block.size(), 11025, 1);
  const auto out = Render(stream, 4800);
  const auto heard =
      std::find_if(out.begin(), out.end(), [](float s) { return s > 0.01f; });
  EXPECT_LT(heard - out.begin(), 96);  // 2 ms
}

TEST(AudioStream, ChannelsReachTheDeviceLayout) {
  struct Case {
    int cardChannels, deviceChannels;
    std::vector<float> expected;  // one device frame in mid-sound
  };
  const Case cases[] = {
      {2, 2, {127.0f / 128, -1.0f}},
      {2, 1, {-0.5f / 128}},
      {1, 2, {127.0f / 128, 127.0f / 128}},
      {2, 4, {127.0f / 128, -1.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    host::present::AudioStream stream(22050, c.deviceChannels);
    // Left at the top of the range, right at the bottom.
    std::vector<std::uint8_t> samples;
    for (int i = 0; i < 2205; ++i) {
      samples.push_back(255);
      if (c.cardChannels == 2) samples.push_back(0);
    }
    stream.Append(samples.data(), 2205, 22050, c.cardChannels);
    const auto out = Render(stream, 1200, c.deviceChannels);
    for (int channel = 0; channel < c.deviceChannels; ++channel)
      EXPECT_NEAR(out[1000 * c.deviceChannels + channel], c.expected[channel],
                  0.01)
          << c.cardChannels << " to " << c.deviceChannels << ", channel "
          << channel;
  }
}

TEST(AudioStream, AStalledDeviceDoesNotLetSoundLagBehindPlay) {
  host::present::AudioStream stream(48000, 1);
  const auto second = Tone(11025, 1.0, 441, 100);
  stream.Append(second.data(), second.size(), 11025, 1);
  stream.Append(second.data(), second.size(), 11025, 1);
  EXPECT_NEAR(stream.QueuedMicros(),
              host::present::AudioStream::kMaxBacklogMicros + 1000000, 1000);
}

TEST(AudioStream, MalformedBlocksAreIgnored) {
  host::present::AudioStream stream(48000, 2);
  const auto block = Constant(100, 255);
  stream.Append(block.data(), 50, 0, 1);
  stream.Append(block.data(), 50, -11025, 1);
  stream.Append(block.data(), 20, 11025, 3);
  stream.Append(nullptr, 50, 11025, 1);
  EXPECT_EQ(stream.QueuedMicros(), 0);
  for (float sample : Render(stream, 4800, 2)) ASSERT_EQ(sample, 0.0f);
}

}  // namespace
