/*
 * Builds wave files in memory, turns traces of port accesses into text that a test can compare,
 * and asks the machine's DOS for file lengths. A wave file is appended front to back, and only its
 * outer size is patched in at the end, once the total is known.
 */
#include "support/sound.h"

#include <cstdio>

#include "platform/machine.h"

namespace support {
namespace {

// Low byte first: 11025, which is 2B11h, becomes 11 2B 00 00 in four bytes.
void Put(std::string& out, std::int64_t value, int width) {
  for (int i = 0; i < width; ++i)
    out += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) &
                             0xFF);
}

void PutId(std::string& out, const std::string& id) {
  out += (id + std::string(4, '\0')).substr(0, 4);
}

}  // namespace

std::string WaveFile::Bytes() const {
  std::string out;
  PutId(out, fileId);
  Put(out, 0, 4);
  PutId(out, formId);
  PutId(out, formatId);
  Put(out, formatLength, 4);
  Put(out, formatTag, 2);
  Put(out, channels, 2);
  Put(out, sampleRate, 4);
  Put(out, byteRate, 4);
  Put(out, blockAlign, 2);
  Put(out, bitsPerSample, 2);
  out += std::string(formatExtra, '\x5A');
  if (fact) {
    PutId(out, "fact");
    Put(out, 4, 4);
    Put(out, static_cast<std::int64_t>(samples.size()), 4);
  }
  PutId(out, dataId);
  // A length given by the test goes into the header unchecked, while the samples that follow are
  // written in full.
  Put(out, dataLength.value_or(static_cast<std::int32_t>(samples.size())), 4);
  out.append(samples.begin(), samples.end());
  std::string riffSize;
  // The size leaves out the first eight bytes: with default fields and 10 samples, the file has 54
  // bytes and stores 46.
  Put(riffSize, static_cast<std::int64_t>(out.size()) - 8, 4);
  out.replace(4, 4, riffSize);
  return out;
}

std::optional<std::int64_t> DosFileLength(const std::string& dosPath) {
  const int handle = pc::OpenFile(dosPath, pc::FileMode::Input);
  if (handle == 0) return std::nullopt;
  const std::int64_t length = pc::FileLength(handle);
  pc::CloseFile(handle);
  return length;
}

std::vector<std::uint8_t> CountingSamples(std::size_t n) {
  std::vector<std::uint8_t> samples(n);
  // Without i / 256 the pattern would repeat every 256 samples; with it, sample 256 is 1 where
  // sample 0 is 0.
  for (std::size_t i = 0; i < n; ++i)
    samples[i] = static_cast<std::uint8_t>(i * 7 + i / 256);
  return samples;
}

namespace {

std::string Describe(const std::vector<pc::PortAccess>& trace, bool reads) {
  std::string text;
  char word[16];
  for (const pc::PortAccess& access : trace) {
    if (!access.write && !reads) continue;
    std::snprintf(word, sizeof word, "%s%s%02X=%02X", text.empty() ? "" : " ",
                  reads ? (access.write ? ">" : "<") : "", access.port,
                  access.value);
    text += word;
  }
  return text;
}

}  // namespace

std::string WritesOf(const std::vector<pc::PortAccess>& trace) {
  return Describe(trace, false);
}

std::string AccessesOf(const std::vector<pc::PortAccess>& trace) {
  return Describe(trace, true);
}

}  // namespace support
