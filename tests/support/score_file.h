// The bytes of high-score files as the format lays them out, built here
// independently of the game's own code: 60 records of 21 bytes, record n
// for 5 * n mines. Header only, for the tests, the fuzz targets and the
// score_file tool of the window checks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace support {

constexpr std::size_t kScoreRecordBytes = 21;
constexpr int kScoreRecords = 60;

// One record: mines (16-bit), the name padded to 15 bytes with blanks,
// seconds (32-bit), both little-endian.
inline std::string Record(int mines, std::string_view name,
                          std::int64_t seconds) {
  std::string bytes;
  const auto m = static_cast<std::uint16_t>(mines);
  bytes += static_cast<char>(m & 0xFF);
  bytes += static_cast<char>(m >> 8);
  std::string field(name.substr(0, 15));
  field.resize(15, ' ');
  bytes += field;
  const auto s = static_cast<std::uint32_t>(seconds);
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((s >> (8 * i)) & 0xFF);
  return bytes;
}

inline std::string EmptyRecord(int recordNo) {
  return Record(5 * recordNo, "", 0);
}

// The empty records of a new file.
inline std::string EmptyFile() {
  std::string bytes;
  for (int n = 1; n <= kScoreRecords; ++n) bytes += EmptyRecord(n);
  return bytes;
}

// `file` with record `recordNo` (1-based) replaced, the file extended with
// zero bytes where it is too short.
inline std::string WithRecord(std::string file, int recordNo,
                              const std::string& record) {
  const std::size_t offset =
      static_cast<std::size_t>(recordNo - 1) * kScoreRecordBytes;
  if (file.size() < offset + kScoreRecordBytes)
    file.resize(offset + kScoreRecordBytes, '\0');
  file.replace(offset, kScoreRecordBytes, record);
  return file;
}

}  // namespace support
