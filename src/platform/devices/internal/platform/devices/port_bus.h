// The I/O port bus: devices claim port ranges and InPort / OutPort reach
// whichever device holds the port. A port that no device claims reads FFh,
// as an unconnected ISA data bus floats high.
#pragma once

#include <cstdint>

namespace pc {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual std::uint8_t Read(std::uint16_t port) = 0;
  virtual void Write(std::uint16_t port, std::uint8_t value) = 0;
};

// The device is borrowed, not owned. A later claim over the same ports wins,
// so a test can put a faulty device in front of a real one.
void AttachPorts(std::uint16_t first, std::uint16_t last, PortDevice& device);
// Every claim of `device`, before it goes.
void DetachPorts(const PortDevice& device);

// A read of a status port that a program polls is a wait point: from the
// second read in a row that saw no change, the host may sleep until
// nextChangeMicros, when the device changes by itself (host::kNoDeadline
// when it will not). Returns `value`.
std::uint8_t StatusWaitPoint(std::uint16_t port, std::uint8_t value,
                             std::int64_t nextChangeMicros);

}  // namespace pc
