#include "platform/devices/conventional_memory.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <map>

#include "platform/devices/internal.h"
#include "platform/machine.h"

namespace pc {
namespace {

// Allocations come from the program's part of conventional memory, above
// the first 64 KiB (vectors, BIOS data, DOS) and below the video memory.
constexpr std::uint32_t kArenaStart = 0x10000;
constexpr std::uint32_t kArenaEnd = 0xA0000;
constexpr std::uint32_t kDmaPageBytes = 0x10000;
constexpr std::uint32_t kParagraphBytes = 16;

std::array<std::uint8_t, kPhysicalMemoryBytes> memory{};
std::map<std::uint32_t, std::uint32_t> used;  // start -> bytes
// Every byte outside [dirtyStart, dirtyEnd) is zero: only pointers handed
// out since the reset write, a block's at most 64 KiB from where it starts.
std::size_t dirtyStart = kPhysicalMemoryBytes;
std::size_t dirtyEnd = 0;

void MarkDirty(std::size_t start, std::size_t end) {
  dirtyStart = std::min(dirtyStart, start);
  dirtyEnd = std::max(dirtyEnd, std::min(end, kPhysicalMemoryBytes));
}

std::uint32_t PhysicalOf(FarPointer at) {
  return (static_cast<std::uint32_t>(at.segment) * 16 + at.offset) &
         (kPhysicalMemoryBytes - 1);
}

}  // namespace

std::uint8_t* PhysicalMemory() {
  MarkDirty(0, kPhysicalMemoryBytes);
  return memory.data();
}

const std::uint8_t* PhysicalMemoryView() { return memory.data(); }

void ResetConventionalMemory() {
  // memset rather than a loop: under the fuzz targets' coverage
  // instrumentation a loop stays a loop, byte by byte.
  if (dirtyStart < dirtyEnd)
    std::memset(memory.data() + dirtyStart, 0, dirtyEnd - dirtyStart);
  dirtyStart = kPhysicalMemoryBytes;
  dirtyEnd = 0;
  used.clear();
}

FarPointer AllocateConventional(std::size_t bytes) {
  if (bytes > kDmaPageBytes) return {};
  const auto size = static_cast<std::uint32_t>(std::max<std::size_t>(bytes, 1));
  std::uint32_t start = kArenaStart;
  auto next = used.begin();
  while (true) {
    // An 8-bit DMA transfer cannot carry over into the next 64 KiB page, so
    // a block that would straddle one starts at the boundary instead.
    if (start / kDmaPageBytes != (start + size - 1) / kDmaPageBytes)
      start = (start / kDmaPageBytes + 1) * kDmaPageBytes;
    const std::uint32_t limit = next == used.end() ? kArenaEnd : next->first;
    if (start + size <= limit) break;
    if (next == used.end()) return {};
    start = next->first + next->second;
    start = (start + kParagraphBytes - 1) / kParagraphBytes * kParagraphBytes;
    ++next;
  }
  used[start] = size;
  return {static_cast<std::uint16_t>(start / kParagraphBytes), 0};
}

void FreeConventional(FarPointer block) { used.erase(PhysicalOf(block)); }

std::uint8_t* ConventionalBytes(FarPointer at) {
  const std::uint32_t physical = PhysicalOf(at);
  MarkDirty(physical, std::size_t{physical} + 0x10000);
  return memory.data() + physical;
}

}  // namespace pc
