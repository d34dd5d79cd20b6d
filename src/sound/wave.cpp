// Stand-in until this screen lands.
#include "sound/wave.h"

void PlayWave(const std::string&) {}
void ReadWaveHeader(const std::string&, WaveHeader&) {}
void PlayDmaBlock(const std::uint8_t*, std::uint16_t, std::int32_t, std::int32_t, std::int16_t, int) {}
