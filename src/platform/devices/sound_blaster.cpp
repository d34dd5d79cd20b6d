#include "platform/devices/sound_blaster.h"

#include <algorithm>
#include <cmath>

#include "platform/host.h"

namespace pc {
namespace {

// A DSP answers its reset within about 100 microseconds.
constexpr std::int64_t kResetAnswerMicros = 100;
constexpr std::uint8_t kResetAnswer = 0xAA;
constexpr std::uint8_t kStereoBit = 0x02;
// The level our mixer comes up at and returns to on a mixer reset.
constexpr std::uint8_t kMixerResetLevel = 0x99;

// A master-volume nibble scales the output linearly; 15 passes it unchanged.
std::uint8_t Scale(std::uint8_t sample, int level) {
  return static_cast<std::uint8_t>(128 + (sample - 128) * level / 15);
}

using ScaleTable = std::array<std::uint8_t, 256>;

// One lookup a sample instead of a division.
ScaleTable ScaleTableFor(int level) {
  ScaleTable table{};
  for (int sample = 0; sample < 256; ++sample)
    table[static_cast<std::size_t>(sample)] =
        Scale(static_cast<std::uint8_t>(sample), level);
  return table;
}

// Passes every `stride`th sample, from the first, through `table`.
void ScaleSamples(std::uint8_t* samples, std::size_t count, std::size_t stride,
                  const ScaleTable& table) {
  for (std::size_t i = 0; i < count; i += stride)
    samples[i] = table[samples[i]];
}

}  // namespace

SoundBlaster::SoundBlaster(DmaControllers& dma, std::uint16_t basePort,
                           int dmaChannel)
    : dma_(dma), base_(basePort), dmaChannel_(dmaChannel) {
  ResetMixer();
}

void SoundBlaster::Attach() {
  AttachPorts(base_, static_cast<std::uint16_t>(base_ + 0x0F), *this);
}

bool SoundBlaster::InterruptPending() {
  Update();
  return interruptPending_;
}

bool SoundBlaster::Stereo() const {
  return (mixer_[OutputRegister] & kStereoBit) != 0;
}

void SoundBlaster::Update() {
  const std::int64_t now = host::NowMicros();
  if (answerAtMicros_ >= 0 && now >= answerAtMicros_) {
    answerAtMicros_ = -1;
    dataAvailable_ = true;
    readData_ = kResetAnswer;
  }
  if (playing_ && !blockStalled_ && now >= blockEndMicros_) {
    playing_ = false;
    highSpeed_ = false;
    interruptPending_ = true;
  }
}

std::int64_t SoundBlaster::NextChangeMicros() const {
  std::int64_t next = host::kNoDeadline;
  if (answerAtMicros_ >= 0) next = answerAtMicros_;
  if (playing_ && !blockStalled_) next = std::min(next, blockEndMicros_);
  return next;
}

std::uint8_t SoundBlaster::Read(std::uint16_t port) {
  Update();
  switch (port - base_) {
    case MixerData:
      return mixer_[mixerIndex_];
    case DspReadData:
      dataAvailable_ = false;
      return readData_;
    case DspWrite: {
      // A DSP in reset or in a high-speed block takes no bytes. A ready one
      // takes the byte at once: that read is no wait, so that the bytes of
      // a command, which look like a poll of one port, cost no time.
      const bool busy = resetLineHigh_ || (playing_ && highSpeed_);
      if (!busy) return 0x7F;
      return StatusWaitPoint(port, 0xFF, NextChangeMicros());
    }
    case DspReadStatus: {
      const std::uint8_t value = dataAvailable_ ? 0xFF : 0x7F;
      // This read is also how a program acknowledges the 8-bit interrupt.
      interruptPending_ = false;
      return StatusWaitPoint(port, value, NextChangeMicros());
    }
    default:
      return 0xFF;
  }
}

void SoundBlaster::Write(std::uint16_t port, std::uint8_t value) {
  Update();
  switch (port - base_) {
    case MixerIndex:
      mixerIndex_ = value;
      break;
    case MixerData:
      if (mixerIndex_ == MixerReset)
        ResetMixer();
      else
        mixer_[mixerIndex_] = value;
      break;
    case DspReset:
      // The DSP resets on the falling edge: 1 holds it, 0 lets it go.
      if (value & 1) {
        resetLineHigh_ = true;
        playing_ = false;
        highSpeed_ = false;
      } else if (resetLineHigh_) {
        resetLineHigh_ = false;
        ResetDsp();
      }
      break;
    case DspWrite:
      if (resetLineHigh_ || (playing_ && highSpeed_)) break;
      if (parametersWanted_ > 0) {
        parameters_.push_back(value);
        if (--parametersWanted_ == 0) Execute();
      } else {
        command_ = value;
        parameters_.clear();
        parametersWanted_ = ParameterCount(value);
        if (parametersWanted_ == 0) Execute();
      }
      break;
    default:
      break;
  }
}

int SoundBlaster::ParameterCount(std::uint8_t command) {
  struct Entry {
    std::uint8_t command;
    int parameters;
  };
  static constexpr Entry kTable[] = {
      {SingleCycleOutput, 2}, {SetTimeConstant, 1},  {SetBlockSize, 2},
      {HighSpeedOutput, 0},   {SpeakerOnCommand, 0}, {SpeakerOffCommand, 0},
  };
  for (const Entry& entry : kTable)
    if (entry.command == command) return entry.parameters;
  return 0;
}

void SoundBlaster::Execute() {
  const auto length =
      parameters_.size() >= 2
          ? static_cast<std::uint16_t>(parameters_[0] | parameters_[1] << 8)
          : std::uint16_t{0};
  switch (command_) {
    case SingleCycleOutput:  // 8-bit single-cycle DMA output, length - 1
      StartOutput(length + 1u, false);
      break;
    case SetTimeConstant:  // rate = 1000000 / (256 - tc) bytes a second
      timeConstant_ = parameters_[0];
      break;
    case SetBlockSize:  // length - 1 of the next high-speed block
      blockSize_ = length;
      break;
    case HighSpeedOutput:  // high-speed single-cycle output of one block
      StartOutput(blockSize_ + 1u, true);
      break;
    case SpeakerOnCommand:
      speakerOn_ = true;
      break;
    case SpeakerOffCommand:
      speakerOn_ = false;
      break;
    default:  // commands this card does not know take no bytes and do nothing
      break;
  }
}

void SoundBlaster::ResetDsp() {
  playing_ = false;
  highSpeed_ = false;
  blockStalled_ = false;
  interruptPending_ = false;
  parametersWanted_ = 0;
  parameters_.clear();
  speakerOn_ = false;
  dataAvailable_ = false;
  leftoverStereoByte_.clear();
  answerAtMicros_ = host::NowMicros() + kResetAnswerMicros;
}

void SoundBlaster::ResetMixer() {
  mixer_.fill(0);
  mixer_[VoiceVolumeRegister] = kMixerResetLevel;
  mixer_[MasterVolumeRegister] = kMixerResetLevel;
}

void SoundBlaster::StartOutput(std::uint32_t bytes, bool highSpeed) {
  const std::int64_t now = host::NowMicros();
  const std::int64_t bytePeriodMicros = 256 - timeConstant_;
  block_.resize(bytes);
  const std::size_t moved =
      dma_.Pull(dmaChannel_, block_.data(), bytes, now, bytePeriodMicros);
  block_.resize(moved);
  playing_ = true;
  highSpeed_ = highSpeed;
  // A DMA channel that runs dry leaves the DSP waiting for bytes that never
  // come: the block never ends and raises no interrupt.
  blockStalled_ = moved < bytes;
  blockEndMicros_ = now + static_cast<std::int64_t>(bytes) * bytePeriodMicros;
  HandToHost(bytePeriodMicros);
}

void SoundBlaster::HandToHost(std::int64_t bytePeriodMicros) {
  // With the speaker off the DAC's output is cut; the block still plays.
  if (!speakerOn_) {
    leftoverStereoByte_.clear();
    return;
  }
  const int channels = Stereo() ? 2 : 1;
  const std::uint8_t volume = mixer_[MasterVolumeRegister];
  const int left = volume >> 4, right = volume & 0x0F;
  if (channels == 1) {
    leftoverStereoByte_.clear();
    const int level = (left + right) / 2;
    if (level != 15)
      ScaleSamples(block_.data(), block_.size(), 1, ScaleTableFor(level));
  } else {
    // Stereo output alternates left and right across blocks, so an odd block
    // leaves its last byte to start the next one.
    block_.insert(block_.begin(), leftoverStereoByte_.begin(),
                  leftoverStereoByte_.end());
    leftoverStereoByte_.clear();
    if (block_.size() % 2) {
      leftoverStereoByte_.push_back(block_.back());
      block_.pop_back();
    }
    if (!block_.empty()) {
      ScaleSamples(block_.data(), block_.size(), 2, ScaleTableFor(left));
      ScaleSamples(block_.data() + 1, block_.size() - 1, 2,
                   ScaleTableFor(right));
    }
  }
  const std::size_t frames = block_.size() / channels;
  if (frames == 0) return;
  const int rateHz = static_cast<int>(
      std::lround(1e6 / static_cast<double>(bytePeriodMicros * channels)));
  host::QueueAudio(block_.data(), frames, rateHz, channels);
}

}  // namespace pc
