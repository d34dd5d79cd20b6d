// The sound hardware as hosts and tests see it: where the card sits, and
// what state it is in.
#pragma once

#include <cstdint>

namespace pc {

// The card the machine is built with; its BLASTER default says the same.
struct SoundCardSetup {
  std::uint16_t basePort = 0x220;
  int dmaChannel = 1;  // one of the first controller's, 0-3
};
// Replaces the sound devices by fresh ones around a card set up so: DMA and
// interrupt controllers and the card, on the port bus in place of the old
// ones; ResetMachine uses the default setup.
void SetUpSoundCard(const SoundCardSetup& setup);

struct SoundCardState {
  bool speakerOn = false;
  bool stereo = false;
  bool interruptPending = false;
  std::uint8_t timeConstant = 0;
  std::uint8_t masterVolume = 0;
  int endOfInterrupts = 0;  // non-specific EOIs sent to the first 8259
};
SoundCardState ReadSoundCardState();

}  // namespace pc
