// Replays a recording of the real window headless as far as it goes and
// prints the picture points to click, one "X Y" a line, that uncover every
// safe cell of the fresh board it ends on; the real-window check clicks
// them to win a game whose mines it cannot see. Exit status 1 when the
// recording cannot be replayed.
#include <cstdio>
#include <string>

#include "support/game_script.h"
#include "support/replay.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: safe_cells RECORDING\n");
    return 2;
  }
  host::script::Script recording;
  std::string error;
  if (!host::replay::ReadRecording(argv[1], recording, error)) {
    std::fprintf(stderr, "safe_cells: %s\n", error.c_str());
    return 1;
  }
  support::ProgramRun run;
  try {
    if (run.Run(recording) != support::RunEnd::ScriptEnded) {
      std::fprintf(stderr, "safe_cells: the program ended\n");
      return 1;
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "safe_cells: %s\n", failure.what());
    return 1;
  }
  support::View view = support::CoveredView();
  for (const auto& [c, r] : support::Minefield::FromGrid().ClicksToWin(view)) {
    const auto [x, y] = support::CellPoint(c, r);
    std::printf("%d %d\n", x, y);
  }
  return 0;
}
