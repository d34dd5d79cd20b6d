// A record of every port access, for tests that check the exact sequence a
// routine sends to the hardware.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

struct PortAccess {
  bool write = false;
  std::uint16_t port = 0;
  std::uint8_t value = 0;
  std::int64_t atMicros = 0;  // machine time of the access
};

// Turning the trace on starts an empty record; a machine reset turns it off.
void TracePorts(bool on);
const std::vector<PortAccess>& TracedPorts();

}  // namespace pc
