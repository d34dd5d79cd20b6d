// The int 33h mouse driver: a pointer in driver units (640 x 200 virtual
// screen, two horizontal units per pixel of the 320-pixel graphics mode),
// its ranges, the show/hide counter and the button word. The host moves
// the pointer; the game polls it.
#include <algorithm>

#include "platform/devices/devices.h"
#include "platform/devices/internal.h"
#include "platform/host.h"

namespace pc {
namespace {

enum Function : std::uint16_t {
  kReset = 0x00,
  kShowPointer = 0x01,
  kHidePointer = 0x02,
  kGetPositionAndButtons = 0x03,
  kSetHorizontalRange = 0x07,
  kSetVerticalRange = 0x08,
  kSetTextPointer = 0x0A,
};

constexpr std::uint16_t kDriverInstalled = 0xFFFF;
constexpr std::uint16_t kTwoButtons = 2;
constexpr int kDefaultMaxX = 639;
constexpr int kDefaultMaxY = 199;

struct DriverState {
  int x = 320, y = 100;
  int buttons = 0;
  int minX = 0, maxX = kDefaultMaxX;
  int minY = 0, maxY = kDefaultMaxY;
  // The pointer shows while the counter is 0; every hide takes one off.
  int pointerCounter = -1;
  std::uint16_t textPointerType = 0;
  std::uint16_t textScreenMask = 0xFFFF;
  std::uint16_t textCursorMask = 0x7700;
};

DriverState driver;

struct PollResult {
  int x, y, buttons;
  bool operator==(const PollResult&) const = default;
};
PollResult lastPoll{};
bool polledBefore = false;

void ClampPosition() {
  driver.x = std::clamp(driver.x, driver.minX, driver.maxX);
  driver.y = std::clamp(driver.y, driver.minY, driver.maxY);
}

// Registers carry signed 16-bit values.
int Signed(std::uint16_t value) { return static_cast<std::int16_t>(value); }
std::uint16_t Word(int value) { return static_cast<std::uint16_t>(value); }

void SetRange(int& low, int& high, std::uint16_t cx, std::uint16_t dx) {
  low = std::min(Signed(cx), Signed(dx));
  high = std::max(Signed(cx), Signed(dx));
  ClampPosition();
}

void PollPosition(Registers& registers) {
  host::Wait(host::WaitKind::Input, NextDisplayChangeMicros(),
             CountRepeat(Poller::Mouse));
  PollResult now{driver.x, driver.y, driver.buttons};
  // The next wait counts as a repeat only when this poll saw nothing new.
  if (!polledBefore || !(now == lastPoll)) ResetRepeats();
  lastPoll = now;
  polledBefore = true;
  registers.bx = Word(now.buttons);
  registers.cx = Word(now.x);
  registers.dx = Word(now.y);
}

}  // namespace

void ResetMouseDriver() {
  driver = DriverState{};
  polledBefore = false;
}

void MouseDriverInterrupt(Registers& registers) {
  switch (registers.ax) {
    case kReset:
      driver = DriverState{};
      registers.ax = kDriverInstalled;
      registers.bx = kTwoButtons;
      break;
    case kShowPointer:
      if (driver.pointerCounter < 0) ++driver.pointerCounter;
      break;
    case kHidePointer:
      --driver.pointerCounter;
      break;
    case kGetPositionAndButtons:
      PollPosition(registers);
      break;
    case kSetHorizontalRange:
      SetRange(driver.minX, driver.maxX, registers.cx, registers.dx);
      break;
    case kSetVerticalRange:
      SetRange(driver.minY, driver.maxY, registers.cx, registers.dx);
      break;
    case kSetTextPointer:
      driver.textPointerType = registers.bx;
      driver.textScreenMask = registers.cx;
      driver.textCursorMask = registers.dx;
      break;
    default:
      break;
  }
}

void SetMousePosition(int driverX, int driverY) {
  driver.x = driverX;
  driver.y = driverY;
  ClampPosition();
}

void SetMouseButtons(int buttons) { driver.buttons = buttons & 0x07; }

MousePointer CurrentMousePointer() {
  return {driver.x, driver.y, driver.pointerCounter >= 0, driver.textScreenMask,
          driver.textCursorMask};
}

}  // namespace pc
