/*
 * Starts the machine: the program's data marker and kept files are set before the host starts and
 * ResetMachine runs.
 */
#include "platform/boot.h"

#include "platform/dos/dos.h"
#include "platform/host.h"

namespace pc {

void DescribeProgramFiles(const ProgramFiles& files) {
  SetDataMarker(files.dataMarker);
  SetKeptFiles(files.keptFiles);
}

void BootMachine(int argc, char** argv, const ProgramFiles& files) {
  DescribeProgramFiles(files);
  host::Start(argc, argv);
  ResetMachine();
}

}  // namespace pc
