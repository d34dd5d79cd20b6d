// A machine for the high-score and help tests: graphics mode, the shipped
// font, sound off, a DOS drive of its own with the data directory
// C:\GAMES\MORLEX\, and the bytes of high-score files as the format lays
// them out, built here independently of the game's own code.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "app/globals.h"
#include "gfx/draw.h"
#include "input/mouse.h"
#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "screen_check.h"
#include "sound/wave.h"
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

// The same n bytes of noise for the same seed.
inline std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(n, '\0');
  std::generate(bytes.begin(), bytes.end(),
                [&] { return static_cast<char>(generator() & 0xFF); });
  return bytes;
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

// The same with sound on through a card at the usual settings; the effects
// a routine plays are told apart by the samples that reach the card's
// output.
class SoundScoresTest : public ScoresTest {
 protected:
  static constexpr const char* kEffects[] = {"letter.mrx", "click.mrx"};
  static constexpr char kBlaster[] = "A220 I5 D1 T3";

  static std::vector<std::uint8_t> HeardSamples() {
    std::vector<std::uint8_t> heard;
    for (const auto& chunk : host::headless::CapturedAudio())
      heard.insert(heard.end(), chunk.samples.begin(), chunk.samples.end());
    return heard;
  }

  // Each effect as it sounds played alone.
  static void SetUpTestSuite() {
    for (const char* name : kEffects) {
      support::FreshMachine();
      pc::SetEnvironmentVariable("BLASTER", kBlaster);
      const std::string path =
          pc::DosPathOf(std::string(MORLEX_BINARY_DIR) + "/data/" + name);
      support::RunScripted("", [&] { PlayWave(path); });
      alone()[name] = HeardSamples();
    }
  }

  void SetUp() override {
    ScoresTest::SetUp();
    ASSERT_FALSE(alone()["letter.mrx"].empty());
    ASSERT_NE(alone()["letter.mrx"], alone()["click.mrx"]);
    for (const char* name : kEffects)
      std::filesystem::copy_file(
          std::string(MORLEX_BINARY_DIR) + "/data/" + name,
          drive->Host(kDataDir) + "/" + name);
    pc::SetEnvironmentVariable("BLASTER", kBlaster);
    soundOn = 1;
  }

  // The card has played exactly `effects`, in this order.
  static ::testing::AssertionResult HeardEffects(
      const std::vector<const char*>& effects) {
    std::vector<std::uint8_t> expected;
    for (const char* name : effects)
      expected.insert(expected.end(), alone()[name].begin(),
                      alone()[name].end());
    const std::vector<std::uint8_t> heard = HeardSamples();
    if (heard == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << heard.size() << " samples heard instead of " << expected.size();
  }

 private:
  static std::map<std::string, std::vector<std::uint8_t>>& alone() {
    static std::map<std::string, std::vector<std::uint8_t>> effects;
    return effects;
  }
};

}  // namespace scorestest
