// The script format: how tests write down a player and how the game records
// a run, one step per line, so that a recorded run can be replayed as a
// test and a test can be read as a run. The script player (script_player.h)
// carries the steps out at the machine's wait points.
//
//   move X Y        pointer to picture pixel (X, Y); X may be a multiple of
//                   0.5 (driver x = 2X, driver y = Y)
//   press left|right|both
//   release
//   buttons N       the button word itself, 0 to 7 (bit 2 the middle button)
//   click X Y       move, press left, release
//   key K           a single character, a name (ENTER, ESC, SPACE, TAB,
//                   BACKSPACE, UP, DOWN, LEFT, RIGHT, HOME, END, PGUP, PGDN,
//                   INS, DEL, F1 .. F12) or its bytes in hex (0x23, 0x0047)
//   close           the player closes the window
//   wait S          seconds of machine time
//   idle N          N waits for input at which nothing happens
//   snap NAME       keep the visible page and the rendered frame as NAME
//   clock S         sets the time of day to S seconds since midnight now
//   env NAME=VALUE  sets a DOS environment variable (\xNN escapes a byte)
//   check HASH      the visible picture has this fingerprint
//   check FILE HASH the file that the game opened under this name has it
//   end             the last line of a recording
// An event (move, press, release, buttons, key, close) may end in
//   after S         at its wait for input, S seconds pass first
//   at T            it comes at the first other wait point at machine time
//                   T or later (the player acted while the game was busy)
// A recording starts with `morlex-recording 1` and may hold
//   version V       the game version that made it
//   file NAME SIZE HEX   the file's bytes as the game first found them
// '#' starts a comment; blank lines are skipped.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace host::script {

struct ScriptError : std::runtime_error {
  ScriptError(int line, const std::string& message);
  int line;
};

struct Move {
  int driverX, driverY;
};
struct Buttons {
  int buttons;
};
struct Key {
  std::string key;
};
struct Close {};
struct Pause {
  std::int64_t micros;
};
struct Idle {
  std::int64_t waits;
};
struct Snap {
  std::string name;
};
struct Clock {
  double seconds;
};
struct Env {
  std::string name, value;
};
struct Check {
  std::string file;  // "" for the visible picture
  std::uint64_t fingerprint;
};
struct End {};
using Action = std::variant<Move, Buttons, Key, Close, Pause, Idle, Snap, Clock,
                            Env, Check, End>;

// When an event reaches the machine.
enum class Timing {
  NextInputWait,  // at the next wait for input
  After,          // at the next wait for input, `micros` later
  At,             // at the first other wait point at machine time `micros`
};

struct Step {
  Action action;
  int line = 0;
  Timing timing = Timing::NextInputWait;
  std::int64_t micros = 0;
};

bool IsEvent(const Action& action);

struct FileImage {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

struct Script {
  int recordingFormat = 0;  // 0 for a script that is not a recording
  std::string gameVersion;
  std::vector<FileImage> files;
  std::vector<Step> steps;
};

constexpr int kRecordingFormat = 1;
constexpr std::string_view kRecordingMagic = "morlex-recording";

// Throws ScriptError naming the first bad line.
Script Parse(std::string_view text);

// One line, without its line end, that Parse reads back as `step`.
std::string FormatStep(const Step& step);
std::string FormatFile(const FileImage& file);
std::string FormatSeconds(std::int64_t micros);

}  // namespace host::script
