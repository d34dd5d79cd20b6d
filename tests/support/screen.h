// A machine ready for the game's screens, player scripts run on it, and
// checks of the text a screen shows. Expected pictures are the golden files
// of support/golden.h.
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
#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "sound/wave.h"
#include "support/game_script.h"
#include "support/golden.h"
#include "support/machine.h"
#include "support/picture.h"
#include "support/temp_directory.h"

namespace support {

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
  // Fresh copies of the shipped files; the DOS path of the directory with
  // its closing backslash.
  std::string Renew() const {
    directory_.HoldGameData();
    return pc::DosPathOf(directory_.Path().string()) + "\\";
  }
  const std::filesystem::path& Directory() const { return directory_.Path(); }

 private:
  TempDirectory directory_;
};

inline const GameData& TheGameData() {
  static const GameData data;
  return data;
}

struct ScreenOptions {
  double startTimeOfDay = 36000.0;
  // The data directory's DOS path, for a test that makes its own; empty for
  // a fresh copy of the build's data files.
  std::string dataPath{};
  // False leaves the machine in text mode, where the title screen finds it.
  bool graphicsMode = true;
  // The colour of the picture the screen is drawn over; -1 leaves the page
  // as the graphics mode cleared it.
  int under = -1;
};

// A machine as the start-up leaves it for the graphics screens: the font
// loaded, the mouse driver set up, the data directory found, sound off,
// page 0 drawn on and shown.
inline void FreshScreen(const ScreenOptions& options = {}) {
  FreshMachine(options.startTimeOfDay);
  dataPath =
      options.dataPath.empty() ? TheGameData().Renew() : options.dataPath;
  LoadShippedFont();
  LoadInterruptStub();
  MouseReset();
  SetMouseRangeX(0, 319);
  SetMouseRangeY(0, 200);
  soundOn = 0;
  if (options.graphicsMode) SetPages(0, 0);
  if (options.under >= 0) FillBox(0, 0, 319, 199, options.under);
}

// A machine as the player starts the program on: text mode, the data
// directory the only place the shell's listing finds the font in.
inline void FreshStart(double startTimeOfDay = 36000.0) {
  FreshMachine(startTimeOfDay);
  TheGameData().Renew();
  pc::SetDataDirectoryCandidates({TheGameData().Directory().string()});
  pc::SetWideSearchEnabled(false);
}

// How long one sound effect plays, in seconds of machine time, measured on
// a machine of its own over a few plays in a row (the card's set-up before
// the first one is a little shorter).
inline double SoundSeconds(const std::string& file) {
  constexpr int kPlays = 8;
  FreshScreen();
  soundOn = 1;
  PlayWave(dataPath + file);
  const std::int64_t start = host::NowMicros();
  for (int i = 0; i < kPlays; ++i) PlayWave(dataPath + file);
  return static_cast<double>(host::NowMicros() - start) / 1e6 / kPlays;
}

inline RunEnd Run(const Script& script, const std::function<void()>& routine) {
  return RunScripted(script.Text(), routine);
}

inline Picture Snapped(const std::string& name) {
  return host::headless::SnapshotNamed(name).page;
}

// The cells of `text` at (x, y), the gaps between them included, show the
// shipped font's set pixels in `colour` and every other pixel in
// `background`. The glyphs come from the font file as the test loads it.
inline ::testing::AssertionResult ShowsText(const Picture& actual, int x, int y,
                                            std::string_view text, int colour,
                                            int background) {
  Picture expected = actual;
  const int n = static_cast<int>(text.size());
  for (int i = 0; i < n; ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    const int columns = i + 1 < n ? 6 : 5;
    for (int col = 0; col < columns; ++col)
      for (int row = 0; row < 6; ++row) {
        const int px = x + 6 * i + col, py = y + row;
        if (px < 0 || px >= pc::kScreenWidth || py < 0 ||
            py >= pc::kScreenHeight)
          continue;
        const bool set =
            code < 128 && col < 5 && glyphTable[code][col + 1][row + 1] == 1;
        expected[py * pc::kScreenWidth + px] =
            static_cast<std::uint8_t>(set ? colour : background);
      }
  }
  return PictureMatches(actual, expected);
}

}  // namespace support
