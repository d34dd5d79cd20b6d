#include <algorithm>
#include <cmath>

#include "app/globals.h"
#include "platform/machine.h"
#include "sound/blaster.h"
#include "sound/wave.h"

namespace {

struct DmaChannelPorts {
  std::uint16_t page, address, count, mask, mode, flipFlop, status;
  std::uint8_t statusValue;
};
constexpr DmaChannelPorts kDmaPorts[8] = {
    {0x87, 0x00, 0x01, 0x0A, 0x0B, 0x0C, 0x08, 1},
    {0x83, 0x02, 0x03, 0x0A, 0x0B, 0x0C, 0x08, 2},
    {0x81, 0x04, 0x05, 0x0A, 0x0B, 0x0C, 0x08, 4},
    {0x82, 0x06, 0x07, 0x0A, 0x0B, 0x0C, 0x08, 8},
    {0x8F, 0xC0, 0xC2, 0xD4, 0xD6, 0xD8, 0xD0, 1},
    {0x8B, 0xC4, 0xC6, 0xD4, 0xD6, 0xD8, 0xD0, 2},
    {0x89, 0xC8, 0xCA, 0xD4, 0xD6, 0xD8, 0xD0, 4},
    {0x8A, 0xCC, 0xCE, 0xD4, 0xD6, 0xD8, 0xD0, 8},
};

constexpr std::uint8_t kMaskChannel = 0x04;
constexpr std::uint8_t kSingleReadMode = 0x48;
constexpr std::uint16_t kMixerIndexPort = 0x04;
constexpr std::uint16_t kMixerDataPort = 0x05;
constexpr std::uint16_t kDspReadStatusPort = 0x0E;
constexpr std::int32_t kHighSpeedAboveByteRate = 22000;
// A block longer than its playing time at the slowest rate a time constant
// gives, plus a second, has stalled: its DMA channel is not the card's.
constexpr float kSlowestDspBytesPerSecond = 1000000.0f / 256.0f;
constexpr float kBlockEndSlackSeconds = 1.0f;
constexpr int kPollsPerClockRead = 16;

void WriteMixer(std::uint8_t reg, std::uint8_t value) {
  pc::OutPort(static_cast<std::uint16_t>(blasterBase + kMixerIndexPort), reg);
  pc::OutPort(static_cast<std::uint16_t>(blasterBase + kMixerDataPort), value);
}

int ComputeTimeConstant(std::int32_t sampleRate, std::int16_t channels) {
  const double timeConstant =
      256.0 - 1000000.0 / (static_cast<double>(sampleRate) * channels);
  // Rounds halves to even, as the game's integer conversion does. The clamp
  // only keeps a rate of zero from overflowing; real rates stay inside it.
  return static_cast<int>(
      std::nearbyint(std::clamp(timeConstant, -1e6, 256.0)));
}

void WaitForBlockEnd(const DmaChannelPorts& ports, std::uint16_t length) {
  const float limitSeconds =
      length / kSlowestDspBytesPerSecond + kBlockEndSlackSeconds;
  // The clock is read before the polls and then only now and then, so that
  // the wait stays a run of status polls that the machine can sleep
  // through, and the block's end is seen by the poll that comes to it.
  const float start = pc::TimeOfDay();
  for (int polls = 1; !(pc::InPort(ports.status) & ports.statusValue);
       ++polls) {
    if (polls % kPollsPerClockRead == 0 &&
        CountSecondsSince(start) > limitSeconds)
      EndWithSoundError(" SoundBlaster DMA Transfer Timed Out!");
  }
}

}  // namespace

void PlayDmaBlock(pc::FarPointer buffer, std::uint16_t length,
                  std::int32_t sampleRate, std::int32_t byteRate,
                  std::int16_t channels, int blockNo) {
  if (dmaChannel < 0 || dmaChannel > 7) return;
  const DmaChannelPorts& ports = kDmaPorts[dmaChannel];
  const auto n = static_cast<std::uint8_t>(dmaChannel % 4);
  const auto count = static_cast<std::uint16_t>(length - 1);
  const std::uint32_t address =
      static_cast<std::uint32_t>(buffer.segment) * 16 + buffer.offset;

  pc::OutPort(ports.mask, kMaskChannel + n);
  pc::OutPort(ports.flipFlop, 0);
  pc::OutPort(ports.mode, kSingleReadMode + n);
  pc::OutPort(ports.address, address & 0xFF);
  pc::OutPort(ports.address, (address >> 8) & 0xFF);
  pc::OutPort(ports.page, (address >> 16) & 0xFF);
  pc::OutPort(ports.count, count & 0xFF);
  pc::OutPort(ports.count, count >> 8);
  pc::OutPort(ports.mask, n);

  if (blockNo == 1) {
    WriteDsp(0x40);
    WriteDsp(ComputeTimeConstant(sampleRate, channels));
    WriteMixer(0x00, 0x00);
    WriteMixer(0x22, 0xFF);
    if (channels == 2) WriteMixer(0x0E, 0x22);
  }
  if (byteRate > kHighSpeedAboveByteRate) {
    WriteDsp(0x48);
    WriteDsp(count & 0xFF);
    WriteDsp(count >> 8);
    WriteDsp(0x91);
  } else {
    WriteDsp(0x14);
    WriteDsp(count & 0xFF);
    WriteDsp(count >> 8);
  }

  // The first read clears terminal counts left from before this block.
  pc::InPort(ports.status);
  WaitForBlockEnd(ports, length);
  pc::InPort(static_cast<std::uint16_t>(blasterBase + kDspReadStatusPort));
}
