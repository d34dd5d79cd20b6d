// Stand-ins until the port bus, the sound card, the DMA and interrupt
// controllers and conventional memory land.
#include "platform/pc/internal.h"

namespace pc {

void ResetSoundDevices() {}
std::uint8_t InPort(std::uint16_t) { return 0xFF; }
void OutPort(std::uint16_t, std::uint8_t) {}
FarPointer AllocateConventional(std::size_t) { return {}; }
void FreeConventional(FarPointer) {}
std::uint8_t* ConventionalBytes(FarPointer) { return nullptr; }

}  // namespace pc
