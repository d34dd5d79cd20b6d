// Starts the machine: the host first (window or headless), then the devices.
#pragma once

#include <string>
#include <vector>

namespace pc {

// The files of the program that the machine's DOS treats as the program's
// own: the file that marks its data directory, and the files it keeps from
// run to run (which a replay checks).
struct ProgramFiles {
  std::string dataMarker;
  std::vector<std::string> keptFiles;
};
void DescribeProgramFiles(const ProgramFiles& files);

void BootMachine(int argc, char** argv, const ProgramFiles& files);

// Puts every device and the DOS back to their power-on state: text mode,
// cleared pages, empty key buffer, mouse driver at rest, sound card and DMA
// idle, files closed, the environment as the host set it.
void ResetMachine();

}  // namespace pc
