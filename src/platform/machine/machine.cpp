// The PC put together: one reset for its devices and its DOS, and the
// software interrupts that reach its drivers.
#include "platform/machine.h"

#include "platform/boot.h"
#include "platform/devices/internal.h"
#include "platform/dos/dos.h"
#include "platform/host.h"

namespace pc {

void ResetMachine() {
  ResetRepeats();
  ResetVideo();
  ResetDisplay();
  ResetTextScreen();
  ResetKeyboard();
  ResetMouseDriver();
  ResetEnvironment();
  ResetPortBus();
  ResetConventionalMemory();
  ResetSoundDevices();
  ResetDos();
}

void Interrupt(std::uint8_t number, Registers& registers) {
  if (number == 0x33) MouseDriverInterrupt(registers);
}

void EndProgram() { host::End(); }

}  // namespace pc
