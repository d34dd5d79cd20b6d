// Any bytes as the high-score file: the high-score page lists it, then a
// won game records its time. Listing changes nothing (only an empty file is
// filled with the 60 empty records), and the win changes nothing but its
// own record, which holds the new time exactly when that beats the stored
// one; records past the end of a short file become empty ones.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_machine.h"
#include "support/score_file.h"
#include "ui/high_score_update.h"
#include "ui/high_scores.h"

namespace {

using support::Record;

constexpr std::size_t kRecord = support::kScoreRecordBytes;
constexpr char kOkClick[] =
    "wait 0\nmove 216 144\nwait 0\npress left\nwait 0\nrelease\n";

std::string ScoreFile() { return fuzz::DriveFile("morlex.hsc"); }

// Built once: the expected files are worked out for every input.
const std::string& EmptyFile() {
  static const std::string empty = support::EmptyFile();
  return empty;
}

std::int32_t StoredSeconds(const std::string& file, std::size_t at) {
  std::uint32_t seconds = 0;
  for (int i = 0; i < 4; ++i) {
    const std::size_t byte = at + 17 + static_cast<std::size_t>(i);
    if (byte < file.size())
      seconds |=
          static_cast<std::uint32_t>(static_cast<std::uint8_t>(file[byte]))
          << (8 * i);
  }
  return static_cast<std::int32_t>(seconds);
}

// What the file must hold after a win with `mines` in `elapsed` seconds.
std::string AfterWin(std::string file, int mines, float elapsed) {
  const std::size_t at = static_cast<std::size_t>(mines / 5 - 1) * kRecord;
  const std::int32_t stored = StoredSeconds(file, at);
  if (stored != 0 && !(static_cast<double>(elapsed) < stored)) return file;
  if (file.size() < at) {
    const std::string& empty = EmptyFile();
    const std::size_t whole = (file.size() + kRecord - 1) / kRecord * kRecord;
    file.resize(whole, '\0');
    file += empty.substr(whole, at - whole);
  }
  if (file.size() < at + kRecord) file.resize(at + kRecord, '\0');
  file.replace(at, kRecord,
               Record(mines, "Nameless Person",
                      static_cast<std::uint32_t>(std::nearbyint(elapsed))));
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::FreshMachine();
  fuzz::LetPausesPassAtOnce();
  fuzz::StartScreens();
  fuzz::WriteDriveFile("morlex.hsc", data, size);
  const std::string given(reinterpret_cast<const char*>(data), size);

  bool returned = false;
  fuzz::RunScripted(
      "wait 0\nmove 280 168\nwait 0\npress left\nwait 0\nrelease\n",
      [&returned] {
        ShowHighScores();
        returned = true;
      });
  const std::string listed = ScoreFile();
  if (!returned || listed != (size == 0 ? EmptyFile() : given)) std::abort();

  // The mine count and the time vary with the file's length, so that every
  // record and the rounding of halves are reached.
  mineCount = static_cast<std::int16_t>(5 * (1 + size % 60));
  gameClock = static_cast<float>(size % 7) * 0.75f;
  returned = false;
  fuzz::RunScripted(kOkClick, [&returned] {
    RecordHighScore();
    returned = true;
  });
  if (!returned || pc::OpenFileCount() != 0) std::abort();
  if (ScoreFile() != AfterWin(listed, mineCount, gameClock)) std::abort();
  if (highScoreFaultShown != 0 || !fuzz::PageHoldsOnlyColours()) std::abort();
  return 0;
}
