/*
 * Keeps the best times in a file of fixed-size records found by number, and hands them over
 * through the global highScoreRecord. A caller ensures the file exists, opens it, reads a record
 * into that global, fills in the new win and stores it through the same handle. Storing compares
 * gameClock with the file a second time, so gameClock must still hold the won game's time then.
 * Records are packed byte by byte, which keeps struct padding and the machine's byte order out of
 * the file.
 */
#include "scores/high_score_file.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/game_files.h"
#include "app/globals.h"
#include "platform/machine.h"

namespace {

constexpr int kWinnerBytes = sizeof highScoreRecord.winner;
constexpr int kFileBytes = kHighScoreRecordCount * kHighScoreRecordBytes;

std::string HighScorePath() { return dataPath + kHighScoreFile; }

// Records count from 1: record 1 starts at byte 0, record 60 at 59 x 21 = 1239.
std::int64_t RecordOffset(int recordNo) {
  return static_cast<std::int64_t>(recordNo - 1) * kHighScoreRecordBytes;
}

void PackEmptyRecord(int recordNo, std::uint8_t* bytes) {
  HighScoreRecord empty;
  empty.mines = static_cast<std::int16_t>(5 * recordNo);
  std::memset(empty.winner, ' ', kWinnerBytes);
  PackHighScoreRecord(empty, bytes);
}

// Writes highScoreRecord as record recordNo in one positioned write. When
// the file ends before that record, the same write first fills the gap with
// empty records (a torn record at the end keeps the zeros it reads as), so
// that no garbage is left between the records.
bool WriteHighScoreRecord(int handle, int recordNo) {
  const std::int64_t offset = RecordOffset(recordNo);
  const std::int64_t length = pc::FileLength(handle);
  // With a 30-byte file and record 4, offset is 63 and start 30. Record 2 begins before start, so
  // only record 3 is packed as empty, and bytes 30 to 41 stay zero.
  const std::int64_t start = (length >= 0 && length < offset) ? length : offset;
  std::vector<std::uint8_t> bytes(
      static_cast<std::size_t>(offset - start + kHighScoreRecordBytes), 0);
  for (int n = 1; n < recordNo; ++n) {
    if (RecordOffset(n) >= start)
      PackEmptyRecord(n, bytes.data() + (RecordOffset(n) - start));
  }
  PackHighScoreRecord(highScoreRecord, bytes.data() + (offset - start));
  return pc::WriteFileAt(handle, start, bytes.data(), bytes.size());
}

}  // namespace

void PackHighScoreRecord(const HighScoreRecord& record, std::uint8_t* bytes) {
  const auto mines = static_cast<std::uint16_t>(record.mines);
  // Mines take bytes 0 and 1, the name 2 to 16, the seconds 17 to 20; 300 mines become 0x2C, 0x01.
  bytes[0] = static_cast<std::uint8_t>(mines & 0xFF);
  bytes[1] = static_cast<std::uint8_t>(mines >> 8);
  for (int i = 0; i < kWinnerBytes; ++i)
    bytes[2 + i] = static_cast<std::uint8_t>(record.winner[i]);
  const auto seconds = static_cast<std::uint32_t>(record.seconds);
  for (int i = 0; i < 4; ++i)
    bytes[17 + i] = static_cast<std::uint8_t>((seconds >> (8 * i)) & 0xFF);
}

void UnpackHighScoreRecord(const std::uint8_t* bytes, HighScoreRecord& record) {
  record.mines = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
  for (int i = 0; i < kWinnerBytes; ++i)
    record.winner[i] = static_cast<char>(bytes[2 + i]);
  std::uint32_t seconds = 0;
  for (int i = 0; i < 4; ++i)
    seconds |= static_cast<std::uint32_t>(bytes[17 + i]) << (8 * i);
  record.seconds = static_cast<std::int32_t>(seconds);
}

// An equal time does not win. gameClock is compared unrounded, so 59.6 beats a stored 60 although
// it is itself stored as 60.
bool BeatsRecord(std::int32_t storedSeconds) {
  return storedSeconds == 0 ||
         static_cast<double>(gameClock) < static_cast<double>(storedSeconds);
}

std::int32_t RoundSeconds(float elapsed) {
  return static_cast<std::int32_t>(std::nearbyint(elapsed));
}

// 300 mines give record 60, and 8 give 1.6, so record 2. The range is not checked: callers must
// pass a count that lands on 1 to 60.
int HighScoreRecordNo(std::int16_t mines) {
  return static_cast<int>(std::nearbyint(mines / 5.0f));
}

// The field gets no terminating zero, so readers must use its fixed length.
void AssignWinner(std::string_view name) {
  std::memset(highScoreRecord.winner, ' ', kWinnerBytes);
  name.copy(highScoreRecord.winner, kWinnerBytes);
}

int OpenHighScoreFile() {
  return pc::OpenFile(HighScorePath(), pc::FileMode::Random);
}

void ReadHighScoreRecord(int handle, int recordNo) {
  std::uint8_t bytes[kHighScoreRecordBytes] = {};
  if (handle != 0)
    pc::ReadFileAt(handle, RecordOffset(recordNo), bytes, sizeof bytes);
  UnpackHighScoreRecord(bytes, highScoreRecord);
}

bool StoreHighScoreRecord(int handle, int recordNo) {
  pc::LockFile(handle);
  // Another running copy may have stored a faster time while the name was
  // typed; that record stays.
  std::uint8_t stored[kHighScoreRecordBytes] = {};
  pc::ReadFileAt(handle, RecordOffset(recordNo), stored, sizeof stored);
  // Unpacked into a local, because highScoreRecord holds the new win still to be written.
  HighScoreRecord current;
  UnpackHighScoreRecord(stored, current);
  // True also when the other record stays: only a failed write counts as failure.
  if (!BeatsRecord(current.seconds)) return true;
  return WriteHighScoreRecord(handle, recordNo);
}

bool EnsureHighScoreFile() {
  const int handle = OpenHighScoreFile();
  if (handle == 0) return false;
  const std::int64_t length = pc::FileLength(handle);
  pc::CloseFile(handle);
  if (length != 0) return true;
  // Created whole, so that an interrupted start never leaves a short file.
  std::uint8_t bytes[kFileBytes];
  // Overwrites highScoreRecord, so callers must read or fill it afterwards. The 60 steps fill the
  // buffer exactly.
  for (int m = 5; m <= 300; m += 5) {
    highScoreRecord.mines = static_cast<std::int16_t>(m);
    AssignWinner("");
    highScoreRecord.seconds = 0;
    PackHighScoreRecord(highScoreRecord, bytes + RecordOffset(m / 5));
  }
  return pc::ReplaceFile(HighScorePath(), bytes, sizeof bytes);
}
