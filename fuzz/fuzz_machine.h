// What every fuzz target starts from: a fresh machine whose drive C: is a
// temporary directory of this process, an input written there as a file,
// and the game's screens ready to draw. The game may end the program with
// a message or wait for more input than a target scripts; anything else
// that stops it (a crash, a sanitizer report, an exception, a wait that
// never ends) is a finding.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "app/game_files.h"
#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "platform/boot.h"
#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "support/temp_directory.h"

namespace fuzz {

// A wait on the game's side that takes longer than this without asking the
// player anything is a hang.
constexpr double kStallSeconds = 30;

// Removed when the target ends.
inline const std::filesystem::path& Drive() {
  static const support::TempDirectory drive;
  return drive.Path();
}

inline void FreshMachine() {
  host::headless::Reset();
  host::headless::SetStallLimit(kStallSeconds);
  host::headless::SetAudioCapture(false);
  pc::DescribeProgramFiles({kFontFile, {kHighScoreFile}});
  pc::ResetMachine();
  ResetGlobals();
  pc::SetDriveRoot(Drive().string());
  pc::SetOverlayDirectory("");
}

inline void WriteDriveFile(const std::string& name, const void* bytes,
                           std::size_t size) {
  std::ofstream file(Drive() / name, std::ios::binary | std::ios::trunc);
  if (size > 0)
    file.write(static_cast<const char*>(bytes),
               static_cast<std::streamsize>(size));
}

inline void CopyShippedFile(const std::string& name) {
  std::filesystem::copy_file(MORLEX_SOURCE_DIR "/data/" + name, Drive() / name,
                             std::filesystem::copy_options::overwrite_existing);
}

// Runs `routine` under `script` until it returns, the program ends or the
// script runs out.
inline void RunScripted(std::string_view script,
                        const std::function<void()>& routine) {
  host::headless::LoadScript(script);
  try {
    routine();
  } catch (const host::headless::ScriptEnded&) {
  } catch (const host::headless::ProgramEnded&) {
  }
}

// The graphics screens as the start-up leaves them: the shipped font
// loaded once and kept, the mouse driver set up, page 0 shown.
inline void StartScreens() {
  static std::int16_t shippedGlyphs[sizeof glyphTable / sizeof(std::int16_t)];
  static bool loaded = false;
  if (!loaded) {
    CopyShippedFile("MORLEX.FNT");
    dataPath = "C:\\";
    RunScripted("", LoadFont);
    std::memcpy(shippedGlyphs, glyphTable, sizeof glyphTable);
    loaded = true;
  }
  std::memcpy(glyphTable, shippedGlyphs, sizeof glyphTable);
  dataPath = "C:\\";
  soundOn = 0;
  LoadInterruptStub();
  MouseReset();
  SetMouseRangeX(0, 319);
  SetMouseRangeY(0, 200);
  pc::SetGraphicsMode();
  SetPages(0, 0);
}

// Every byte of page 0, where the screens draw, must stay a colour of the
// palette. Left out of the coverage and the address checks, whose
// per-pixel work would cost more than the game.
__attribute__((no_sanitize("coverage", "address"))) inline bool
PageHoldsOnlyColours() {
  const std::uint8_t* pixels = pc::PagePixels(0);
  std::uint8_t seen = 0;
  for (int i = 0; i < pc::kScreenWidth * pc::kScreenHeight; ++i)
    seen |= pixels[i];
  return seen <= 15;
}

}  // namespace fuzz
