// The PC's two Intel 8259 interrupt controllers, as far as a program that
// installs no handler meets them: the command port that takes an
// end-of-interrupt, and the mask register.
#pragma once

#include <cstdint>

#include "platform/devices/port_bus.h"

namespace pc {

class InterruptController : public PortDevice {
 public:
  explicit InterruptController(std::uint16_t basePort) : base_(basePort) {}
  void Attach();
  std::uint8_t Read(std::uint16_t port) override;
  void Write(std::uint16_t port, std::uint8_t value) override;

  int EndOfInterrupts() const { return endOfInterrupts_; }

 private:
  enum Port : std::uint16_t { CommandPort = 0, DataPort = 1 };

  std::uint16_t base_;
  std::uint8_t mask_ = 0;
  int endOfInterrupts_ = 0;
};

}  // namespace pc
