#include "platform/devices/interrupt_controller.h"

namespace pc {
namespace {

// Command-port writes with bits 3 and 4 clear are operation command word 2;
// 20h in its top bits is a non-specific end of interrupt.
constexpr std::uint8_t kOcw2Select = 0x18;
constexpr std::uint8_t kEoiTypeMask = 0xE0;
constexpr std::uint8_t kNonSpecificEoi = 0x20;

}  // namespace

void InterruptController::Attach() {
  AttachPorts(base_, static_cast<std::uint16_t>(base_ + 1), *this);
}

std::uint8_t InterruptController::Read(std::uint16_t port) {
  // No interrupt is ever requested or in service here.
  return port - base_ == DataPort ? mask_ : 0x00;
}

void InterruptController::Write(std::uint16_t port, std::uint8_t value) {
  if (port - base_ == DataPort) {
    mask_ = value;
  } else if ((value & kOcw2Select) == 0 &&
             (value & kEoiTypeMask) == kNonSpecificEoi) {
    ++endOfInterrupts_;
  }
}

}  // namespace pc
