// Writes a high-score file for the window checks: the empty file with the
// records given, each as MINES SECONDS NAME (a name of "-" for none).
//   score_file FILE [MINES SECONDS NAME]...
#include "support/score_file.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc < 2 || (argc - 2) % 3 != 0) {
    std::fprintf(stderr, "usage: score_file FILE [MINES SECONDS NAME]...\n");
    return 2;
  }
  std::string file = support::EmptyFile();
  for (int i = 2; i < argc; i += 3) {
    const int mines = std::atoi(argv[i]);
    if (mines < 5 || mines > 5 * support::kScoreRecords || mines % 5 != 0) {
      std::fprintf(stderr, "score_file: no record holds %s mines\n", argv[i]);
      return 2;
    }
    const std::string name = argv[i + 2];
    file = support::WithRecord(file, mines / 5,
                               support::Record(mines, name == "-" ? "" : name,
                                               std::atoll(argv[i + 1])));
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out << file;
  return out ? 0 : 1;
}
