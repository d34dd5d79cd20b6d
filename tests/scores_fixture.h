// A machine for the high-score and help tests: graphics mode, the shipped
// font, sound off, a DOS drive of its own with the data directory
// C:\GAMES\MORLEX\, and the bytes of high-score files as the format lays
// them out, built here independently of the game's own code.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/globals.h"
#include "gfx/draw.h"
#include "input/mouse.h"
#include "platform/pc/dos.h"
#include "screen_check.h"
#include "support/dos_sandbox.h"
#include "support/machine.h"

namespace scorestest {

constexpr char kDataDir[] = "games/morlex";
constexpr char kScoreFile[] = "games/morlex/morlex.hsc";
constexpr int kUnder = 3;  // the picture that the screens are drawn over

// One 21-byte record: mines (16-bit), the name padded to 15 bytes with
// blanks, seconds (32-bit), both little-endian.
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

// The 60 empty records of a new file.
inline std::string EmptyFile() {
  std::string bytes;
  for (int n = 1; n <= 60; ++n) bytes += EmptyRecord(n);
  return bytes;
}

// `file` with record `recordNo` (1-based) replaced, the file extended with
// zero bytes where it is too short.
inline std::string WithRecord(std::string file, int recordNo,
                              const std::string& record) {
  const std::size_t offset = static_cast<std::size_t>(recordNo - 1) * 21;
  if (file.size() < offset + 21) file.resize(offset + 21, '\0');
  file.replace(offset, 21, record);
  return file;
}

class ScoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    support::FreshMachine();
    drive.emplace();
    drive->MakeDirectory(kDataDir);
    dataPath = "C:\\GAMES\\MORLEX\\";
    soundOn = 0;
    LoadInterruptStub();
    screencheck::LoadShippedFont();
    SetPages(0, 0);
    FillBox(0, 0, 319, 199, kUnder);
  }

  void WriteScores(const std::string& bytes) const {
    drive->Write(kScoreFile, bytes);
  }
  std::string ScoreBytes() const { return drive->Read(kScoreFile); }

  std::optional<support::DosSandbox> drive;
};

}  // namespace scorestest
