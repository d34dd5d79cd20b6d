#include "platform/host.h"
#include "platform/pc/devices.h"
#include "platform/pc/internal.h"

namespace pc {

void ResetMachine() {
  ResetClock();
  ResetVideo();
  ResetTextScreen();
  ResetKeyboard();
  ResetMouseDriver();
  ResetEnvironment();
  ResetSoundDevices();
  ResetDos();
}

void Interrupt(std::uint8_t number, Registers& registers) {
  if (number == 0x33) MouseDriverInterrupt(registers);
}

void EndProgram() { host::End(); }

}  // namespace pc
