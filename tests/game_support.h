// Helpers for the tests of the game's screens: a machine ready for the
// graphics screens, player scripts, and expected pictures drawn from the
// screens' layout tables with the drawing operations.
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

// Draws with the game's drawing operations on a scratch page that starts as
// `base`, and returns the result; the machine's pages are left as they were.
inline Picture Drawn(const Picture& base, const std::function<void()>& draw) {
  constexpr int kScratch = pc::kPageCount - 1;
  const int active = pc::ActivePage();
  const int visible = pc::VisiblePage();
  const Picture saved = support::PageCopy(kScratch);
  std::copy(base.begin(), base.end(), pc::PagePixels(kScratch));
  pc::SelectPages(kScratch, visible);
  draw();
  Picture result = support::PageCopy(kScratch);
  std::copy(saved.begin(), saved.end(), pc::PagePixels(kScratch));
  pc::SelectPages(active, visible);
  return result;
}

inline Picture Drawn(const std::function<void()>& draw) {
  return Drawn(support::FilledPicture(0), draw);
}

// The title page's credit line is ours; it must end inside the text panel.
inline constexpr std::string_view kTitleCredit = "Mark the mines, clear a path";
static_assert(kTitleCredit.size() <= 28);

inline void DrawExpectedTitlePage() {
  DrawRaisedBox(0, 0, 319, 199, 0);
  DrawRaisedBox(60, 30, 259, 75, 0);
  DrawRaisedBox(60, 80, 259, 169, 0);
  DrawRaisedBox(210, 142, 250, 162, 7);
  DrawText(224, 149, "OK", 0);
  DrawBigText(71, 38, 5, "MORLEX", 7);
  DrawText(71, 92, "Tandor Fieldsearch", 7);
  DrawText(71, 112, kTitleCredit, 7);
}

// The main menu as its layout table gives it.
inline void DrawExpectedMenu(bool gameRunning, bool soundIsOn) {
  FillBox(60, 30, 259, 169, 0);
  DrawRaisedBox(60, 30, 259, 169, 0);
  DrawRaisedBox(70, 42, 123, 95, 7);
  DrawRaisedBox(70, 105, 123, 158, 7);
  DrawRaisedBox(133, 42, 186, 95, 7);
  DrawRaisedBox(133, 105, 186, 158, 7);
  DrawRaisedBox(196, 42, 249, 95, 7);
  DrawRaisedBox(196, 105, 249, 158, 7);
  DrawText(80, 60, "NEW", 0);
  DrawText(80, 70, "GAME", 0);
  DrawText(80, 128, "HELP", 0);
  DrawText(143, 60, "HIGH-", 0);
  DrawText(143, 70, "SCORES", 0);
  DrawText(143, 128, "QUIT", 0);
  const int back = gameRunning ? 1 : 7;
  DrawText(206, 55, "BACK", back);
  DrawText(206, 65, "TO", back);
  DrawText(206, 75, "GAME", back);
  DrawText(206, 123, "SOUND", 0);
  DrawText(206, 133, soundIsOn ? "OFF" : "ON", 0);
}

// Hover frames of the menu's buttons, by the layout table's rows.
struct HoverFrame {
  const char* button;
  int innerX1, innerY1, innerX2, innerY2;
  int outerX1, outerY1, outerX2, outerY2;
};
inline constexpr HoverFrame kHoverFrames[6] = {
    {"NEW GAME", 69, 41, 123, 95, 68, 40, 124, 96},
    {"HELP", 69, 104, 123, 158, 68, 103, 124, 159},
    {"HIGH-SCORES", 132, 41, 186, 95, 131, 40, 187, 96},
    {"QUIT", 132, 104, 186, 158, 131, 103, 187, 159},
    {"BACK TO GAME", 195, 41, 249, 95, 194, 40, 250, 96},
    {"SOUND", 195, 104, 249, 158, 194, 103, 250, 159},
};

inline void DrawExpectedHover(int button) {
  const HoverFrame& f = kHoverFrames[button];
  FrameBox(f.innerX1, f.innerY1, f.innerX2, f.innerY2, 9);
  FrameBox(f.outerX1, f.outerY1, f.outerX2, f.outerY2, 1);
}

// The mine-count dialog as its layout table gives it, showing `count`.
inline void DrawExpectedMineCount(const std::string& shown) {
  FillBox(62, 32, 256, 166, 0);
  DrawText(80, 50, "Please enter the amount of", 7);
  DrawText(80, 65, "mines that should be spread", 7);
  DrawText(80, 80, "throughout the field:", 7);
  DrawRaisedBox(80, 110, 130, 130, 0);
  DrawRaisedBox(131, 110, 150, 130, 7);
  DrawRaisedBox(151, 110, 170, 130, 7);
  DrawRaisedBox(200, 132, 240, 152, 7);
  DrawText(100, 117, shown, 9);
  DrawText(138, 117, "\x18", 0);
  DrawText(158, 117, "\x19", 0);
  DrawText(214, 139, "OK", 0);
}

// The menu left by NEW GAME: the button pressed under the mine-count
// dialog, whose OK is pressed.
inline void DrawExpectedNewGameChosen(bool gameRunning,
                                      const std::string& shown) {
  DrawExpectedMenu(gameRunning, false);
  DrawExpectedHover(0);
  DrawSunkenBox(70, 42, 123, 95, 7);
  DrawText(80, 60, "NEW", 0);
  DrawText(80, 70, "GAME", 0);
  DrawExpectedMineCount(shown);
  DrawSunkenBox(200, 132, 240, 152, 7);
  DrawText(214, 139, "OK", 0);
}

inline void DrawExpectedResult(const char* title, const char* message) {
  FillBox(80, 80, 239, 119, 0);
  DrawRaisedBox(80, 80, 240, 120, 0);
  DrawRaisedBox(180, 90, 230, 110, 7);
  DrawText(200, 97, "OK", 0);
  DrawText(90, 90, title, 7);
  DrawText(90, 105, message, 9);
}

inline void DrawExpectedBoard(const View& view) {
  DrawRaisedBox(0, 0, 319, 199, 0);
  for (int c = 1; c <= 30; ++c)
    for (int r = 1; r <= 18; ++r) {
      const int x = 10 * c, y = 10 * r;
      const char cell = view[r - 1][c - 1];
      if (cell == '.' || cell == 'F') DrawRaisedBox(x, y, x + 9, y + 9, 7);
      if (cell == 'F') {
        // The finished flag: a black pole with its foot, a red pennant.
        for (auto [dx, dy] :
             {std::pair{4, 7}, {5, 7}, {6, 7}, {5, 4}, {5, 5}, {5, 6}})
          pc::PagePixels(pc::ActivePage())[(y + dy) * 320 + x + dx] = 0;
        FillBox(x + 3, y + 2, x + 5, y + 3, 4);
      }
      if (cell >= '0' && cell <= '8') {
        FillBox(x, y, x + 9, y + 9, 0);
        DrawText(x + 2, y + 2, std::string(1, cell), cell - '0');
      }
      if (cell == 'X') {
        FillBox(x, y, x + 9, y + 9, 0);
        DrawText(x + 2, y + 2, "X", 12);
      }
    }
}

}  // namespace game
