// What the start and every data file cost in the DOS layer: the listing
// that finds a built or installed game's data directory, and the open, read
// and close that every sound effect does twice.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/dos/dos.h"
#include "platform/machine.h"

namespace {

std::string FirstListedFont() {
  pc::RunShellCommand("CD\\");
  pc::RunShellCommand("DIR MORLEX.FNT /S /B > MORLEX.TMP");
  const int handle = pc::OpenFile("MORLEX.TMP", pc::FileMode::Input);
  std::string line;
  pc::ReadLine(handle, line);
  pc::CloseFile(handle);
  pc::DeleteFile("MORLEX.TMP");
  return line;
}

void ListingOfTheKnownDataDirectories(benchmark::State& state) {
  for (auto _ : state) {
    pc::ResetDos();
    benchmark::DoNotOptimize(FirstListedFont());
  }
}
BENCHMARK(ListingOfTheKnownDataDirectories);

void OpenReadAndCloseADataFile(benchmark::State& state) {
  pc::ResetDos();
  const std::string font = FirstListedFont();
  if (font.empty()) {
    state.SkipWithError("no font file in the known data directories");
    return;
  }
  char record[30];
  for (auto _ : state) {
    const int handle = pc::OpenFile(font, pc::FileMode::Binary);
    pc::ReadFileAt(handle, 0, record, sizeof record);
    pc::CloseFile(handle);
    benchmark::DoNotOptimize(record);
  }
}
BENCHMARK(OpenReadAndCloseADataFile);

}  // namespace

BENCHMARK_MAIN();
