// What the machine's devices need of each other, and what the machine's
// reset and Interrupt() reach them by.
#pragma once

#include "platform/devices/devices.h"
#include "platform/machine.h"

namespace pc {

// Each device back at power-on. The port bus loses every claim and the
// memory its contents and blocks, so the sound devices, which claim ports
// and take memory, are reset after them.
void ResetVideo();
void ResetDisplay();
void ResetTextScreen();
void ResetKeyboard();
void ResetMouseDriver();
void ResetEnvironment();
void ResetPortBus();
void ResetConventionalMemory();
void ResetSoundDevices();

// Int 33h.
void MouseDriverInterrupt(Registers& registers);

// The driver's pointer as the display draws it: position in driver units and
// whether it is shown (the driver's counter at 0).
struct MousePointer {
  int driverX = 0, driverY = 0;
  bool shown = false;
  std::uint16_t textScreenMask = 0xFFFF, textCursorMask = 0x7700;
};
MousePointer CurrentMousePointer();

// How many times PagePixels has handed a page out: while it stays the same,
// no page has changed.
std::uint64_t PageHandOuts();

// Wait points count how many polls in a row came from the same device, so a
// host can stay awake through the first polls of a loop and sleep after.
enum class Poller { Clock, Keyboard, Mouse, Port };
// The repeat count for this wait point: 0 unless the previous wait point
// came from the same poller and nothing has changed since.
int CountRepeat(Poller poller);
// Something changed: the next wait point starts a new run.
void ResetRepeats();

}  // namespace pc
