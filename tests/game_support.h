// Helpers for the tests of the game's screens: a machine ready for the
// graphics screens and player scripts. Expected pictures are the golden
// files of support/golden.h.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/globals.h"
#include "game_script.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "sound/wave.h"
#include "support/golden.h"
#include "support/machine.h"
#include "support/picture.h"

namespace game {

using support::Picture;

// The shipped font straight into glyphTable, as loading it would leave it.
inline void LoadShippedFont() {
  std::ifstream in(MORLEX_BINARY_DIR "/data/MORLEX.FNT", std::ios::binary);
  const std::string font{std::istreambuf_iterator<char>(in),
                         std::istreambuf_iterator<char>()};
  ASSERT_GE(font.size(), 127u * 30u) << "MORLEX.FNT missing from build/data";
  for (int code = 1; code <= 127; ++code)
    for (int i = 0; i < 30; ++i) {
      const char c = font[(code - 1) * 30 + i];
      glyphTable[code][i % 5 + 1][i / 5 + 1] =
          c >= '0' && c <= '9' ? static_cast<std::int16_t>(c - '0') : 0;
    }
}

// A copy of the build's data files in a temporary directory of its own,
// made afresh for every game, removed when the test program ends.
class GameData {
 public:
  GameData() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "morlex-game-XXXXXX")
            .string();
    if (mkdtemp(pattern.data()) != nullptr) directory_ = pattern;
  }
  ~GameData() {
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  }
  GameData(const GameData&) = delete;
  GameData& operator=(const GameData&) = delete;

  // Fresh copies of the shipped files; the DOS path of the directory with
  // its closing backslash.
  std::string Renew() const {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(directory_))
      fs::remove_all(entry.path());
    for (const auto& entry : fs::directory_iterator(MORLEX_BINARY_DIR "/data"))
      if (entry.is_regular_file())
        fs::copy_file(entry.path(), directory_ / entry.path().filename());
    return pc::DosPathOf(directory_.string()) + "\\";
  }
  const std::filesystem::path& Directory() const { return directory_; }

 private:
  std::filesystem::path directory_;
};

inline const GameData& TheGameData() {
  static const GameData data;
  return data;
}

// A machine as the start-up leaves it for the graphics screens: mouse
// driver set up, font loaded, the data directory found, sound off, the
// graphics mode on page 0.
inline void FreshGame(double startTimeOfDay = 36000.0) {
  support::FreshMachine(startTimeOfDay);
  dataPath = TheGameData().Renew();
  LoadShippedFont();
  LoadInterruptStub();
  MouseReset();
  SetMouseRangeX(0, 319);
  SetMouseRangeY(0, 200);
  soundOn = 0;
  SetPages(0, 0);
}

// A machine as the player starts the program on: text mode, the data
// directory the only place the shell's listing finds the font in.
inline void FreshStart(double startTimeOfDay = 36000.0) {
  support::FreshMachine(startTimeOfDay);
  TheGameData().Renew();
  pc::SetDataDirectoryCandidates({TheGameData().Directory().string()});
  pc::SetWideSearchEnabled(false);
}

// How long one sound effect plays, in seconds of machine time, measured on
// a machine of its own over a few plays in a row (the card's set-up before
// the first one is a little shorter).
inline double SoundSeconds(const std::string& file) {
  constexpr int kPlays = 8;
  FreshGame();
  soundOn = 1;
  PlayWave(dataPath + file);
  const std::int64_t start = host::NowMicros();
  for (int i = 0; i < kPlays; ++i) PlayWave(dataPath + file);
  return static_cast<double>(host::NowMicros() - start) / 1e6 / kPlays;
}

inline support::RunEnd Run(const Script& script,
                           const std::function<void()>& routine) {
  return support::RunScripted(script.Text(), routine);
}

inline Picture Snapped(const std::string& name) {
  return host::headless::SnapshotNamed(name).page;
}

}  // namespace game
