// Replays a recording of the browser page headless, `snap` steps and all,
// and writes what the headless host saw for the browser tests to compare
// with the page: each snapshot's frame as NAME.rgba (width and height as
// 32-bit little-endian numbers, then RGBA bytes), the frame at the end of
// the run as last.rgba, and the sound card's
// blocks as audio.txt, one "rate channels frames" a line. Exit status 0
// when the replay follows the recording, 3 when it does not, 1 when the
// recording cannot be read.
//   web_reference --board RECORDING
// prints instead, for the board that the recording ends on, "mine X Y" for
// a picture point on each mine and "safe X Y" for the points that uncover
// every safe cell, in the order that wins.
#include <cstdio>
#include <fstream>
#include <string>
#include <variant>

#include "platform/devices/devices.h"
#include "platform/headless/headless.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/script_player.h"
#include "support/game_script.h"
#include "support/replay.h"

namespace {

bool WriteFrame(const std::string& path, const pc::Frame& frame) {
  std::ofstream out(path, std::ios::binary);
  const auto number = [&out](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>(value >> (8 * i)));
  };
  number(static_cast<std::uint32_t>(frame.width));
  number(static_cast<std::uint32_t>(frame.height));
  for (const std::uint32_t argb : frame.pixels) {
    out.put(static_cast<char>(argb >> 16));
    out.put(static_cast<char>(argb >> 8));
    out.put(static_cast<char>(argb));
    out.put(static_cast<char>(0xFF));
  }
  return static_cast<bool>(out);
}

void PrintBoard() {
  const support::Minefield field = support::Minefield::FromGrid();
  for (int c = 1; c <= 30; ++c)
    for (int r = 1; r <= 18; ++r)
      if (field.mine[c][r]) {
        const auto [x, y] = support::CellPoint(c, r);
        std::printf("mine %d %d\n", x, y);
      }
  support::View view = support::CoveredView();
  for (const auto& [c, r] : field.ClicksToWin(view)) {
    const auto [x, y] = support::CellPoint(c, r);
    std::printf("safe %d %d\n", x, y);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool board = argc == 3 && std::string(argv[1]) == "--board";
  if (argc != 3) {
    std::fprintf(stderr,
                 "usage: web_reference RECORDING DIRECTORY\n"
                 "       web_reference --board RECORDING\n");
    return 2;
  }
  host::script::Script recording;
  std::string error;
  if (!host::replay::ReadRecording(argv[board ? 2 : 1], recording, error)) {
    std::fprintf(stderr, "web_reference: %s\n", error.c_str());
    return 1;
  }
  support::ProgramRun run;
  try {
    run.Run(recording);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "web_reference: line %d: %s\n",
                 host::headless::ScriptLine(), failure.what());
    return 3;
  }
  if (board) {
    PrintBoard();
    return 0;
  }
  const std::string directory = argv[2];
  int status = 0;
  for (const host::script::Step& step : recording.steps) {
    const auto* snap = std::get_if<host::script::Snap>(&step.action);
    if (!snap) continue;
    if (!host::headless::HasSnapshot(snap->name)) {
      std::fprintf(stderr, "web_reference: the replay never reached snap %s\n",
                   snap->name.c_str());
      status = 3;
      continue;
    }
    if (!WriteFrame(directory + "/" + snap->name + ".rgba",
                    host::headless::SnapshotNamed(snap->name).frame)) {
      std::fprintf(stderr, "web_reference: cannot write %s\n",
                   snap->name.c_str());
      return 1;
    }
  }
  pc::Frame last;
  pc::RenderDisplay(last, true);
  if (!WriteFrame(directory + "/last.rgba", last)) {
    std::fprintf(stderr, "web_reference: cannot write the last frame\n");
    return 1;
  }
  std::ofstream audio(directory + "/audio.txt");
  for (const host::headless::AudioChunk& chunk :
       host::headless::CapturedAudio())
    audio << chunk.rateHz << ' ' << chunk.channels << ' '
          << chunk.samples.size() / static_cast<std::size_t>(chunk.channels)
          << '\n';
  return status;
}
