#pragma once

#include <cstdint>
#include <string>

#include "platform/machine.h"

// Plays an 8-bit PCM wave file through the sound card, synchronously.
void PlayWave(const std::string& fileName);

struct WaveHeader {
  std::int16_t dataPosition = 0;
  std::int32_t dataLength = 0;
  std::int16_t channels = 0;
  std::int32_t sampleRate = 0;
  std::int32_t byteRate = 0;
  std::int16_t valid = 0;  // -1 valid, the DOS program's yes (docs/faithful.md)
};
void ReadWaveHeader(const std::string& fileName, WaveHeader& header);

// Plays `length` sample bytes at `buffer` in conventional memory as one
// single-cycle DMA transfer and returns when it has ended.
void PlayDmaBlock(pc::FarPointer buffer, std::uint16_t length,
                  std::int32_t sampleRate, std::int32_t byteRate,
                  std::int16_t channels, int blockNo);
