#include <cstring>

#include "sound/blaster.h"
#include "sound/wave.h"

namespace {

// The format chunk's fields up to bits per sample.
constexpr std::int32_t kFormatFieldBytes = 16;

// A header's fields lie close together: they are read from the file a
// window at a time rather than one small read each.
constexpr std::int64_t kWindowBytes = 64;

struct HeaderFile {
  int handle = 0;
  std::int64_t position = 0;
  std::int64_t windowStart = -1;
  std::uint8_t window[kWindowBytes] = {};
};

// Reads `width` bytes at the current position; past the end of the file
// (or of a file that could not be opened) they read as zero.
void ReadBytes(HeaderFile& file, void* out, int width) {
  std::memset(out, 0, static_cast<std::size_t>(width));
  if (file.handle != 0) {
    if (file.windowStart < 0 || file.position < file.windowStart ||
        file.position + width > file.windowStart + kWindowBytes) {
      pc::ReadFileAt(file.handle, file.position, file.window, kWindowBytes);
      file.windowStart = file.position;
    }
    std::memcpy(out, file.window + (file.position - file.windowStart),
                static_cast<std::size_t>(width));
  }
  file.position += width;
}

std::int32_t ReadNumber(HeaderFile& file, int width) {
  std::uint8_t bytes[4] = {};
  ReadBytes(file, bytes, width);
  std::uint32_t value = 0;
  for (int i = width - 1; i >= 0; --i) value = value << 8 | bytes[i];
  if (width == 2) return static_cast<std::int16_t>(value);
  return static_cast<std::int32_t>(value);
}

std::string ReadId(HeaderFile& file) {
  char id[4] = {};
  ReadBytes(file, id, 4);
  return ConvertToUpperCase(std::string(id, 4));
}

}  // namespace

void ReadWaveHeader(const std::string& fileName, WaveHeader& header) {
  HeaderFile file;
  file.handle = pc::OpenFile(fileName, pc::FileMode::Binary);
  const std::string fileId = ReadId(file);
  ReadNumber(file, 4);  // file size
  const std::string formId = ReadId(file);
  const std::string formatId = ReadId(file);
  const std::int32_t formatLength = ReadNumber(file, 4);
  ReadNumber(file, 2);  // format tag
  header.channels = static_cast<std::int16_t>(ReadNumber(file, 2));
  header.sampleRate = ReadNumber(file, 4);
  header.byteRate = ReadNumber(file, 4);
  ReadNumber(file, 2);  // block align
  const std::int32_t bitsPerSample = ReadNumber(file, 2);
  // The rest of the format chunk is skipped; its length counts as a signed
  // 16-bit number, so a huge or negative one skips nothing.
  const auto rest =
      static_cast<std::int16_t>(static_cast<std::uint32_t>(formatLength) -
                                static_cast<std::uint32_t>(kFormatFieldBytes));
  if (rest > 0) file.position += rest;
  std::string chunkId = ReadId(file);
  if (chunkId == "FACT") {
    ReadNumber(file, 4);  // its length, not used to skip
    ReadNumber(file, 4);  // sample count
    chunkId = ReadId(file);
  }
  header.dataLength = ReadNumber(file, 4);
  if (file.handle != 0) pc::CloseFile(file.handle);
  // A data position past 32767 does not fit the header's field.
  if (file.position > INT16_MAX) return;
  header.dataPosition = static_cast<std::int16_t>(file.position);
  if (fileId == "RIFF" && formId == "WAVE" && chunkId == "DATA" &&
      formatId == "FMT " && bitsPerSample == 8)
    header.valid = -1;
}
