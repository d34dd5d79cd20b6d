// The first MiB of the machine's memory, which the DMA controllers read by
// physical address.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc {

constexpr std::size_t kPhysicalMemoryBytes = std::size_t{1} << 20;

// kPhysicalMemoryBytes bytes; physical address a is PhysicalMemory()[a].
// Readers take the view, which leaves the reset less to clear.
std::uint8_t* PhysicalMemory();
const std::uint8_t* PhysicalMemoryView();

}  // namespace pc
