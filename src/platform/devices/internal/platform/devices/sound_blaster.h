// A Sound Blaster Pro compatible card: the DSP's reset, command, data and
// status ports and the mixer's index and data ports. The DSP plays unsigned
// 8-bit PCM that it pulls from its 8-bit DMA channel, one byte each
// (256 - time constant) microseconds, and hands it to the host as it
// starts a block.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/devices/dma.h"
#include "platform/devices/port_bus.h"

namespace pc {

class SoundBlaster : public PortDevice {
 public:
  SoundBlaster(DmaControllers& dma, std::uint16_t basePort, int dmaChannel);
  void Attach();
  std::uint8_t Read(std::uint16_t port) override;
  void Write(std::uint16_t port, std::uint8_t value) override;

  bool SpeakerOn() const { return speakerOn_; }
  bool InterruptPending();
  bool Stereo() const;
  std::uint8_t TimeConstant() const { return timeConstant_; }
  std::uint8_t MasterVolume() const { return mixer_[MasterVolumeRegister]; }

 private:
  // Ports, as offsets from the base port.
  enum Port : std::uint16_t {
    MixerIndex = 0x04,
    MixerData = 0x05,
    DspReset = 0x06,
    DspReadData = 0x0A,
    DspWrite = 0x0C,  // read: write-buffer status
    DspReadStatus = 0x0E,
  };
  enum Command : std::uint8_t {
    SingleCycleOutput = 0x14,
    SetTimeConstant = 0x40,
    SetBlockSize = 0x48,
    HighSpeedOutput = 0x91,
    SpeakerOnCommand = 0xD1,
    SpeakerOffCommand = 0xD3,
  };
  enum MixerRegister : std::uint8_t {
    MixerReset = 0x00,
    VoiceVolumeRegister = 0x04,
    OutputRegister = 0x0E,
    MasterVolumeRegister = 0x22,
  };

  static int ParameterCount(std::uint8_t command);
  void Update();
  std::int64_t NextChangeMicros() const;
  void Execute();
  void ResetDsp();
  void ResetMixer();
  void StartOutput(std::uint32_t bytes, bool highSpeed);
  void HandToHost(std::int64_t bytePeriodMicros);

  DmaControllers& dma_;
  std::uint16_t base_;
  int dmaChannel_;

  bool resetLineHigh_ = false;
  std::int64_t answerAtMicros_ = -1;  // -1: no reset answer on the way
  bool dataAvailable_ = false;
  std::uint8_t readData_ = 0xFF;

  std::uint8_t command_ = 0;
  int parametersWanted_ = 0;
  std::vector<std::uint8_t> parameters_;

  std::uint8_t timeConstant_ = 0;
  std::uint16_t blockSize_ = 0x7FF;
  bool speakerOn_ = false;
  bool playing_ = false;
  bool highSpeed_ = false;
  std::int64_t blockEndMicros_ = 0;
  bool blockStalled_ = false;  // the DMA gave fewer bytes than asked for
  bool interruptPending_ = false;
  std::vector<std::uint8_t> block_;
  std::vector<std::uint8_t> leftoverStereoByte_;

  std::uint8_t mixerIndex_ = 0;
  std::array<std::uint8_t, 256> mixer_{};
};

}  // namespace pc
