#include "sound/wave.h"

#include <algorithm>
#include <cstring>

#include "app/globals.h"
#include "platform/machine.h"
#include "sound/blaster.h"

namespace {

constexpr std::int32_t kBlockBytes = 7053;
constexpr std::uint16_t kInterruptControllerPort = 0x20;
constexpr std::uint8_t kEndOfInterrupt = 0x20;

}  // namespace

void PlayWave(const std::string& fileName) {
  if (soundOn == 0) return;
  blasterBase = static_cast<std::int16_t>(ReadBlasterSettings());
  if (blasterBase == -2) EndWithSoundError(" Bad DMA Channel specified!");
  if (blasterBase == -1) EndWithSoundError(" No Port Base Address Given!");
  if (blasterBase == 0)
    EndWithSoundError(" No BLASTER Environment Variable Set!");
  if (ResetDsp() != -1)
    EndWithSoundError(" SoundBlaster Card Would Not Reset!");
  WaveHeader header;
  ReadWaveHeader(fileName, header);
  // A header without a positive sample rate times channels gives the card
  // no rate to play at.
  if (header.valid != -1 ||
      static_cast<double>(header.sampleRate) * header.channels <= 0)
    EndWithSoundError(" Bad Wave File Format");

  WriteDsp(0xD1);
  const int file = pc::OpenFile(fileName, pc::FileMode::Binary);
  const pc::FarPointer buffer = pc::AllocateConventional(kBlockBytes);
  if (buffer.segment == 0 && buffer.offset == 0)
    EndWithSoundError(" Not Enough Memory For Sound!");
  std::uint8_t* bytes = pc::ConventionalBytes(buffer);
  std::int64_t position = header.dataPosition;
  std::int32_t remaining = header.dataLength;
  int blockNo = 0;
  // An empty or negative data length plays nothing; a length past the end
  // of the file pads the block in which the file ends with zero bytes, and
  // stops there rather than playing blocks of nothing.
  while (remaining > 0) {
    ++blockNo;
    const std::int32_t length = std::min(kBlockBytes, remaining);
    remaining -= length;
    std::memset(bytes, 0, static_cast<std::size_t>(length));
    const std::size_t fromFile =
        file == 0 ? 0
                  : pc::ReadFileAt(file, position, bytes,
                                   static_cast<std::size_t>(length));
    position += length;
    if (fromFile == 0) break;
    PlayDmaBlock(buffer, static_cast<std::uint16_t>(length), header.sampleRate,
                 header.byteRate, header.channels, blockNo);
  }
  pc::OutPort(kInterruptControllerPort, kEndOfInterrupt);
  if (file != 0) pc::CloseFile(file);
  pc::FreeConventional(buffer);
  WriteDsp(0xD3);
}
