// What every fuzz target starts from: a fresh machine whose drive C: is the
// root of the drive in memory that the targets link as their host files, an
// input written there as a file, and the game's screens ready to draw. The game
// may end the program with a message or wait for more input than a target
// scripts; anything else that stops it (a crash, a sanitizer report, an
// exception, a wait that never ends) is a finding.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_files.h"
#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "platform/boot.h"
#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/dos/memory_drive.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/replay/script.h"
#include "platform/replay/script_player.h"

namespace fuzz {

// A wait on the game's side that takes longer than this without asking the
// player anything is a hang.
constexpr double kStallSeconds = 30;

// The bytes of a file on the drive, "" when there is none.
inline std::string DriveFile(const std::string& name) {
  return pc::memory_drive::Read(name).value_or("");
}

inline void FreshMachine() {
  pc::memory_drive::Clear();
  host::headless::Reset();
  host::headless::SetStallLimit(kStallSeconds);
  host::headless::SetAudioCapture(false);
  pc::DescribeProgramFiles({kFontFile, {kHighScoreFile}});
  pc::ResetMachine();
  ResetGlobals();
  pc::SetDriveRoot(pc::memory_drive::Root());
  pc::SetOverlayDirectory("");
}

// For the targets that time no input to arrive during a pause and play no
// sound: a busy pause's reads of the clock move it on by more than the
// game's longest pause (3 s), so that the pause ends at its second read
// rather than its thousandth. Its code runs as ever.
inline void LetPausesPassAtOnce() {
  host::headless::Player().SetIdleClockStep(4'000'000);
}

inline void WriteDriveFile(const std::string& name, const void* bytes,
                           std::size_t size) {
  pc::memory_drive::Write(
      name, std::string_view(static_cast<const char*>(bytes), size));
}

inline void CopyShippedFile(const std::string& name) {
  std::ifstream in(MORLEX_SOURCE_DIR "/data/" + name, std::ios::binary);
  pc::memory_drive::Write(name, std::string(std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>()));
}

// Runs `routine` under `script` until it returns, the program ends or the
// script runs out. The targets' few scripts are parsed once each.
inline void RunScripted(std::string_view script,
                        const std::function<void()>& routine) {
  static std::map<std::string, std::vector<host::script::Step>, std::less<>>
      parsed;
  auto known = parsed.find(script);
  if (known == parsed.end())
    known = parsed.emplace(script, host::script::Parse(script).steps).first;
  host::headless::Player().Load(known->second);
  try {
    routine();
  } catch (const host::headless::ScriptEnded&) {
  } catch (const host::headless::ProgramEnded&) {
  }
}

// The graphics screens as the start-up leaves them: the shipped font and
// the interrupt gateway loaded once and kept (loading them reads the same
// bytes into the same globals every time), the mouse driver set up, page 0
// shown.
inline void StartScreens() {
  static std::int16_t shippedGlyphs[sizeof glyphTable / sizeof(std::int16_t)];
  static std::uint8_t loadedStub[sizeof interruptStub];
  static int stubDataLine = 0;
  static std::size_t stubDataPosition = 0;
  static bool loaded = false;
  if (!loaded) {
    CopyShippedFile("MORLEX.FNT");
    dataPath = "C:\\";
    RunScripted("", LoadFont);
    std::memcpy(shippedGlyphs, glyphTable, sizeof glyphTable);
    LoadInterruptStub();
    std::memcpy(loadedStub, interruptStub, sizeof interruptStub);
    stubDataLine = gatewayDataLine;
    stubDataPosition = gatewayDataPosition;
    loaded = true;
  }
  std::memcpy(glyphTable, shippedGlyphs, sizeof glyphTable);
  std::memcpy(interruptStub, loadedStub, sizeof interruptStub);
  gatewayDataLine = stubDataLine;
  gatewayDataPosition = stubDataPosition;
  dataPath = "C:\\";
  soundOn = 0;
  MouseReset();
  SetMouseRangeX(0, 319);
  SetMouseRangeY(0, 200);
  pc::SetGraphicsMode();
  SetPages(0, 0);
}

// Every byte of page 0, where the screens draw, must stay a colour of the
// palette. The target's own check, left out of the coverage and the
// sanitizers, whose per-pixel work would cost more than the game, and read
// eight pixels at a time. Never inlined, which would bring the callers'
// coverage into it.
__attribute__((no_sanitize("coverage", "address", "undefined"),
               noinline)) inline bool
PageHoldsOnlyColours() {
  const std::uint8_t* pixels = pc::PagePixels(0);
  constexpr std::size_t kPixels = pc::kScreenWidth * pc::kScreenHeight;
  static_assert(kPixels % sizeof(std::uint64_t) == 0);
  std::uint64_t seen = 0;
  for (std::size_t i = 0; i < kPixels; i += sizeof seen) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, pixels + i, sizeof eight);
    seen |= eight;
  }
  return (seen & 0xF0F0F0F0F0F0F0F0u) == 0;
}

}  // namespace fuzz
