// A machine for the high-score, name keyboard and help tests: a screen
// drawn over a picture of colour kUnder, a DOS drive of its own with the
// data directory C:\GAMES\MORLEX\, and the high-score file builder of
// support/score_file.h.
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
#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "sound/wave.h"
#include "support/dos_sandbox.h"
#include "support/machine.h"
#include "support/score_file.h"
#include "support/screen.h"

namespace support {

constexpr char kDataDir[] = "games/morlex";
constexpr char kScoreFile[] = "games/morlex/morlex.hsc";
constexpr int kUnder = 3;  // the picture that the screens are drawn over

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
    FreshScreen({.dataPath = "C:\\GAMES\\MORLEX\\", .under = kUnder});
    drive.emplace();
    drive->MakeDirectory(kDataDir);
  }

  void WriteScores(const std::string& bytes) const {
    drive->Write(kScoreFile, bytes);
  }
  std::string ScoreBytes() const { return drive->Read(kScoreFile); }

  std::optional<DosSandbox> drive;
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
      FreshMachine();
      pc::SetEnvironmentVariable("BLASTER", kBlaster);
      const std::string path =
          pc::DosPathOf(std::string(MORLEX_BINARY_DIR) + "/data/" + name);
      RunScripted("", [&] { PlayWave(path); });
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

}  // namespace support
