#include "scores/high_score_file.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/delay.h"
#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "platform/machine.h"
#include "ui/name_entry.h"

namespace {

constexpr int kWinnerBytes = sizeof highScoreRecord.winner;
constexpr int kFileBytes = kHighScoreRecordCount * kHighScoreRecordBytes;

std::string HighScorePath() { return dataPath + "morlex.hsc"; }

std::int64_t RecordOffset(int recordNo) {
  return static_cast<std::int64_t>(recordNo - 1) * kHighScoreRecordBytes;
}

void PackEmptyRecord(int recordNo, std::uint8_t* bytes) {
  HighScoreRecord empty;
  empty.mines = static_cast<std::int16_t>(5 * recordNo);
  std::memset(empty.winner, ' ', kWinnerBytes);
  PackHighScoreRecord(empty, bytes);
}

// Only the time takes part: a record's mines and name are never checked.
bool BeatsRecord(std::int32_t storedSeconds) {
  return storedSeconds == 0 ||
         static_cast<double>(gameClock) < static_cast<double>(storedSeconds);
}

// Whole seconds, halves to even. A time past 32767 s does not fit the 16-bit
// step through which the game stores it; it is kept whole in the 32-bit
// field rather than wrapped to a negative number.
std::int32_t RoundSeconds(float elapsed) {
  return static_cast<std::int32_t>(std::nearbyint(elapsed));
}

// Writes highScoreRecord as record recordNo in one positioned write. When
// the file ends before that record, the same write first fills the gap with
// empty records (a torn record at the end keeps the zeros it reads as), so
// that no garbage is left between the records.
bool WriteHighScoreRecord(int handle, int recordNo) {
  const std::int64_t offset = RecordOffset(recordNo);
  const std::int64_t length = pc::FileLength(handle);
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

bool ReportHighScoreFault() {
  if (highScoreFaultShown != 0) return false;
  highScoreFaultShown = 1;
  FillBox(40, 189, 279, 196, 0);
  DrawText(46, 190, "The high-score file cannot be written!", 12);
  return true;
}

bool StoreHighScoreRecord(int handle, int recordNo) {
  pc::LockFile(handle);
  // Another running copy may have stored a faster time while the name was
  // typed; that record stays.
  std::uint8_t stored[kHighScoreRecordBytes] = {};
  pc::ReadFileAt(handle, RecordOffset(recordNo), stored, sizeof stored);
  HighScoreRecord current;
  UnpackHighScoreRecord(stored, current);
  if (!BeatsRecord(current.seconds)) return true;
  return WriteHighScoreRecord(handle, recordNo);
}

void EnsureHighScoreFile() {
  const int handle = OpenHighScoreFile();
  if (handle == 0) {
    ReportHighScoreFault();
    return;
  }
  const std::int64_t length = pc::FileLength(handle);
  pc::CloseFile(handle);
  if (length != 0) return;
  // Created whole, so that an interrupted start never leaves a short file.
  std::uint8_t bytes[kFileBytes];
  for (int m = 5; m <= 300; m += 5) {
    highScoreRecord.mines = static_cast<std::int16_t>(m);
    AssignWinner("");
    highScoreRecord.seconds = 0;
    PackHighScoreRecord(highScoreRecord, bytes + RecordOffset(m / 5));
  }
  if (!pc::ReplaceFile(HighScorePath(), bytes, sizeof bytes))
    ReportHighScoreFault();
}

void RecordHighScore() {
  const std::int16_t faultBefore = highScoreFaultShown;
  EnsureHighScoreFile();
  const int handle = OpenHighScoreFile();
  if (handle == 0) {
    ReportHighScoreFault();
  } else {
    const int recordNo = static_cast<int>(std::nearbyint(mineCount / 5.0f));
    ReadHighScoreRecord(handle, recordNo);
    if (BeatsRecord(highScoreRecord.seconds)) {
      EnterName();
      highScoreRecord.mines = mineCount;
      highScoreRecord.seconds = RoundSeconds(gameClock);
      if (!StoreHighScoreRecord(handle, recordNo)) ReportHighScoreFault();
    }
    pc::CloseFile(handle);
  }
  // The menu paints over the message at once: leave the player time to read
  // it.
  if (faultBefore == 0 && highScoreFaultShown != 0) Delay(3);
}
