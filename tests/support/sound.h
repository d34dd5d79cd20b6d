// Helpers for the sound tests: wave files built field by field, the port
// writes of a run as text, and devices that stand in for a faulty card.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices/port_bus.h"
#include "platform/devices/port_trace.h"

namespace support {

// A wave file's header fields and samples, written as the game reads them.
struct WaveFile {
  std::string fileId = "RIFF", formId = "WAVE", formatId = "fmt ";
  std::int32_t formatLength = 16;
  std::size_t formatExtra = 0;  // bytes written after bits per sample
  std::int16_t formatTag = 1, channels = 1;
  std::int32_t sampleRate = 11025, byteRate = 11025;
  std::int16_t blockAlign = 1, bitsPerSample = 8;
  bool fact = false;  // a "fact" chunk between the format and data chunks
  std::string dataId = "data";
  std::optional<std::int32_t> dataLength;  // nullopt: the number of samples
  std::vector<std::uint8_t> samples;

  std::string Bytes() const;
};

// What the machine's DOS holds at a path: the file's length, or nullopt
// when there is no such file.
std::optional<std::int64_t> DosFileLength(const std::string& dosPath);

// Samples that differ from their neighbours, so that a byte out of place
// shows.
std::vector<std::uint8_t> CountingSamples(std::size_t n);

// The port writes of a trace as "PORT=VALUE" words in hexadecimal, joined
// by blanks ("22C=D1 20=20").
std::string WritesOf(const std::vector<pc::PortAccess>& trace);

// Every access of a trace, reads as "<PORT=VALUE" and writes as
// ">PORT=VALUE".
std::string AccessesOf(const std::vector<pc::PortAccess>& trace);

// A port that always reads the same value and ignores writes: a status bit
// that never changes.
class StuckPort : public pc::PortDevice {
 public:
  explicit StuckPort(std::uint8_t value) : value_(value) {}
  std::uint8_t Read(std::uint16_t) override { return value_; }
  void Write(std::uint16_t, std::uint8_t) override {}

 private:
  std::uint8_t value_;
};

}  // namespace support
