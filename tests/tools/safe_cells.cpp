// Replays a recording of the real window headless as far as it goes and
// prints the picture points to click, one "X Y" a line, that uncover every
// safe cell of the board it ends on; the real-window check clicks them to
// win a game it cannot see the mines of. Exit status 1 when the recording
// cannot be replayed.
#include <cstdio>
#include <string>

#include "app/globals.h"
#include "support/replay.h"

namespace {

std::int16_t shown[32][20];

// Uncovers a cell as a click does, and the flood around a cell without
// mined neighbours.
void Uncover(int c, int r) {
  if (c < 1 || c > 30 || r < 1 || r > 18 || shown[c][r] != 9) return;
  int count = 0;
  for (int a = c - 1; a <= c + 1; ++a)
    for (int b = r - 1; b <= r + 1; ++b) count += mineGrid[a][b];
  shown[c][r] = static_cast<std::int16_t>(count);
  if (count != 0) return;
  for (int a = c - 1; a <= c + 1; ++a)
    for (int b = r - 1; b <= r + 1; ++b) Uncover(a, b);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: safe_cells RECORDING\n");
    return 2;
  }
  pc::script::Script recording;
  std::string error;
  if (!pc::replay::ReadRecording(argv[1], recording, error)) {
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
  for (int c = 0; c < 32; ++c)
    for (int r = 0; r < 20; ++r) shown[c][r] = viewGrid[c][r];
  for (int r = 1; r <= 18; ++r)
    for (int c = 1; c <= 30; ++c) {
      if (mineGrid[c][r] != 0 || shown[c][r] != 9) continue;
      Uncover(c, r);
      // A point inside the cell on the mouse driver's 8-unit grid, so that
      // the game's mouse wait sees only the real change.
      std::printf("%d %d\n", (10 * c + 3) / 4 * 4, (10 * r + 7) / 8 * 8);
    }
  return 0;
}
