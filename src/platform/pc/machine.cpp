/*
 * Resets the machine's devices together, passes interrupt 33h to the mouse driver and ignores
 * other numbers, and counts how often the same poller asks in a row.
 */
#include "platform/host.h"
#include "platform/pc/devices.h"
#include "platform/pc/fingerprint.h"
#include "platform/pc/internal.h"

namespace pc {
namespace {
Poller lastPoller = Poller::Clock;
int repeats = -1;
}  // namespace

void ResetRepeats() {
  lastPoller = Poller::Clock;
  repeats = -1;
}

// Returns 0 for the first poll and after a change of poller, then 1, 2 and so on. The starting
// value of -1 makes the first poll count as new even when it is the Clock.
int CountRepeat(Poller poller) {
  if (poller != lastPoller || repeats < 0)
    repeats = 0;
  else
    ++repeats;
  lastPoller = poller;
  return repeats;
}

void ResetMachine() {
  ResetRepeats();
  ResetClock();
  ResetVideo();
  ResetTextScreen();
  ResetKeyboard();
  ResetMouseDriver();
  ResetEnvironment();
  ResetSoundDevices();
  ResetDos();
  ResetKeptFiles();
}

void Interrupt(std::uint8_t number, Registers& registers) {
  if (number == 0x33) MouseDriverInterrupt(registers);
}

void EndProgram() { host::End(); }

}  // namespace pc
