/*
 * Starts the host first, then resets the machine on it.
 */
#include "platform/boot.h"

#include "platform/host.h"
#include "platform/pc/devices.h"

namespace pc {

void BootMachine(int argc, char** argv) {
  host::Start(argc, argv);
  ResetMachine();
}

}  // namespace pc
