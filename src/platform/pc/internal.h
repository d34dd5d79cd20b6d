// What the machine's devices need of each other: their power-on resets and
// the interrupt handlers that Interrupt() dispatches to.
#pragma once

#include "platform/machine.h"

namespace pc {

void ResetVideo();
void ResetTextScreen();
void ResetKeyboard();
void ResetClock();
void ResetMouseDriver();
void ResetEnvironment();
void ResetSoundDevices();
void ResetDos();

// Int 33h.
void MouseDriverInterrupt(Registers& registers);

}  // namespace pc
