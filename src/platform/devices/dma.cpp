/*
 * Models the PC's two DMA controllers as port registers and a routine that copies from
 * conventional memory. Programs set up channels through Write, and Pull then moves bytes as the
 * channel's mode, address and count direct. Pull moves its bytes at once but only records when the
 * terminal count falls due; LatchTerminalCounts turns that time into a status bit when the clock
 * reaches it. Pull, status reads and register writes therefore latch first, before they can
 * replace or drop a due time. The page registers lie outside both controllers and are handed to
 * Pull on each call.
 */
#include "platform/devices/dma.h"

#include <algorithm>
#include <cstring>

#include "platform/devices/conventional_memory.h"
#include "platform/host.h"

namespace pc {
namespace {

// Mode register fields.
constexpr std::uint8_t kModeTransferMask = 0x0C;
constexpr std::uint8_t kModeReadFromMemory = 0x08;
constexpr std::uint8_t kModeAutoInitialise = 0x10;
constexpr std::uint8_t kModeDecrement = 0x20;
constexpr std::uint8_t kModeSelectMask = 0xC0;
constexpr std::uint8_t kModeCascade = 0xC0;

constexpr std::uint16_t kFirstControllerPorts = 0x00;
constexpr std::uint16_t kPagePorts = 0x80;
constexpr std::uint16_t kSecondControllerPorts = 0xC0;

// The page register of each channel, an offset from 80h; the order is the
// PC's wiring, not the channel order.
constexpr std::array<std::uint8_t, 8> kPageOf = {0x7, 0x3, 0x1, 0x2,
                                                 0xF, 0xB, 0x9, 0xA};

}  // namespace

// Replaces one half of a 16-bit register and flips which half comes next. With the flip-flop
// clear, writing 34h and then 12h gives 1234h. The base gets the same value, for auto-initialise
// to reload.
void Dma8237::WriteHalf(std::uint16_t& current, std::uint16_t& base,
                        std::uint8_t value) {
  const std::uint16_t shift = highByteNext_ ? 8 : 0;
  const auto keep = static_cast<std::uint16_t>(highByteNext_ ? 0x00FF : 0xFF00);
  current = static_cast<std::uint16_t>((current & keep) | (value << shift));
  base = current;
  highByteNext_ = !highByteNext_;
}

// A due time of -1 means that no terminal count is pending. One due exactly now counts as come.
void Dma8237::LatchTerminalCounts() {
  const std::int64_t now = host::NowMicros();
  for (int n = 0; n < 4; ++n) {
    Channel& channel = channels_[n];
    if (channel.terminalCountAtMicros < 0 ||
        channel.terminalCountAtMicros > now)
      continue;
    status_ |= static_cast<std::uint8_t>(1 << n);
    channel.terminalCountAtMicros = -1;
  }
}

// The low four bits are terminal counts that have come, the high four are channels whose count
// still lies ahead. For channel 1 that reads 20h while pending, then 02h once, then 0.
std::uint8_t Dma8237::TakeStatus() {
  LatchTerminalCounts();
  std::uint8_t requests = 0;
  for (int n = 0; n < 4; ++n)
    if (channels_[n].terminalCountAtMicros >= 0)
      requests |= static_cast<std::uint8_t>(0x10 << n);
  const auto value = static_cast<std::uint8_t>((status_ & 0x0F) | requests);
  // Reading the status register clears its terminal-count bits.
  status_ = 0;
  return value;
}

std::int64_t Dma8237::NextChangeMicros() const {
  std::int64_t next = host::kNoDeadline;
  for (const Channel& channel : channels_)
    if (channel.terminalCountAtMicros >= 0)
      next = std::min(next, channel.terminalCountAtMicros);
  return next;
}

std::uint8_t Dma8237::ReadRegister(int reg) {
  if (reg < Status) {
    // Registers below Status come in pairs, address then count: register 5 is channel 2's count.
    // Reads turn the same flip-flop as writes, so an odd number of either swaps the halves that
    // follow.
    const Channel& channel = channels_[reg / 2];
    const std::uint16_t word = reg % 2 ? channel.count : channel.address;
    const auto value =
        static_cast<std::uint8_t>(highByteNext_ ? word >> 8 : word);
    highByteNext_ = !highByteNext_;
    return value;
  }
  switch (reg) {
    case Status: {
      // Taken before the deadline is asked for: latching clears the due times that have come, so
      // NextChangeMicros names only one still ahead.
      const std::uint8_t value = TakeStatus();
      return StatusWaitPoint(statusPort_, value, NextChangeMicros());
    }
    case MasterClear:  // reads the temporary register
      return 0;
    default:
      return 0xFF;
  }
}

void Dma8237::WriteRegister(int reg, std::uint8_t value) {
  // A terminal count that has come stays in the status register whatever
  // the channel is programmed to next.
  LatchTerminalCounts();
  if (reg < Status) {
    Channel& channel = channels_[reg / 2];
    if (reg % 2)
      WriteHalf(channel.count, channel.baseCount, value);
    else
      WriteHalf(channel.address, channel.baseAddress, value);
    return;
  }
  switch (reg) {
    case Status:  // the command register
      command_ = value;
      break;
    case Request:  // software requests start no device of ours
      break;
    case SingleMask:
      // Bits 0-1 pick the channel and bit 2 is its new mask: 5 masks channel 1, and 1 unmasks it.
      channels_[value & 3].masked = (value & 4) != 0;
      break;
    case Mode:
      channels_[value & 3].mode = value;
      break;
    case ClearFlipFlop:
      highByteNext_ = false;
      break;
    case MasterClear:
      // Addresses, counts and modes survive a master clear, but every channel stays masked until
      // it is unmasked again.
      for (Channel& channel : channels_) {
        channel.masked = true;
        channel.terminalCountAtMicros = -1;
      }
      status_ = 0;
      command_ = 0;
      highByteNext_ = false;
      break;
    case ClearMasks:
      for (Channel& channel : channels_) channel.masked = false;
      break;
    case WriteMasks:
      for (int n = 0; n < 4; ++n) channels_[n].masked = (value >> n) & 1;
      break;
    default:
      break;
  }
}

// Returns the bytes written to `out`, which needs room for `wanted`. The result falls short when
// the channel cannot transfer or its count ends without auto-initialise.
std::size_t Dma8237::Pull(int n, std::uint8_t page, std::uint8_t* out,
                          std::size_t wanted, std::int64_t startMicros,
                          std::int64_t bytePeriodMicros) {
  LatchTerminalCounts();
  Channel& channel = channels_[n];
  if (channel.masked || (channel.mode & kModeSelectMask) == kModeCascade ||
      (channel.mode & kModeTransferMask) != kModeReadFromMemory)
    return 0;
  // The address register counts within one page: the page register does not
  // follow it over a 64 KiB (words: 128 KiB) boundary.
  const std::size_t unitBytes = wordUnits_ ? 2 : 1;
  // For words, bit 0 of the page is dropped because the doubled address supplies bit 16: page 3
  // with address 8000h gives 20000h + 10000h = 30000h.
  const std::uint32_t pageBase =
      wordUnits_ ? static_cast<std::uint32_t>(page & 0xFE) << 16
                 : static_cast<std::uint32_t>(page) << 16;
  const int step = (channel.mode & kModeDecrement) ? -1 : 1;
  const std::uint8_t* memory = PhysicalMemoryView();
  std::size_t moved = 0;
  while (moved < wanted) {
    if (unitBytes == 1 && step == 1) {
      // Bytes counting up move as one copy until the count, the address
      // register or memory runs out; the byte that ends the count goes
      // through the loop below.
      const std::uint32_t at = (pageBase + channel.address) %
                               static_cast<std::uint32_t>(kPhysicalMemoryBytes);
      // Bounding the run by the count stops it at zero without wrapping. With count 99 and 200
      // bytes wanted, 99 go here and the hundredth below, where the terminal count is noted. The
      // run may be empty.
      const std::size_t run = std::min(
          {wanted - moved, static_cast<std::size_t>(channel.count),
           std::size_t{0x10000} - channel.address, kPhysicalMemoryBytes - at});
      std::memcpy(out + moved, memory + at, run);
      moved += run;
      channel.address = static_cast<std::uint16_t>(channel.address + run);
      channel.count = static_cast<std::uint16_t>(channel.count - run);
      if (moved == wanted) break;
    }
    const std::uint32_t at =
        (pageBase + channel.address * static_cast<std::uint32_t>(unitBytes)) %
        kPhysicalMemoryBytes;
    for (std::size_t b = 0; b < unitBytes && moved < wanted; ++b)
      out[moved++] = memory[(at + b) % kPhysicalMemoryBytes];
    channel.address = static_cast<std::uint16_t>(channel.address + step);
    // The old value is tested, so a count of N moves N + 1 units and leaves FFFFh behind.
    if (channel.count-- != 0) continue;
    channel.terminalCountAtMicros =
        startMicros + static_cast<std::int64_t>(moved) * bytePeriodMicros;
    if (!(channel.mode & kModeAutoInitialise)) {
      // Later pulls get nothing until the program unmasks the channel.
      channel.masked = true;
      break;
    }
    // The loop goes on from the start of the block, so one pull may repeat it: a base count of 3
    // with 10 bytes wanted gives bytes 0-3, 0-3, 0-1.
    channel.address = channel.baseAddress;
    channel.count = channel.baseCount;
  }
  return moved;
}

void DmaControllers::Attach() {
  AttachPorts(kFirstControllerPorts, kFirstControllerPorts + 0x0F, *this);
  AttachPorts(kPagePorts, kPagePorts + 0x0F, *this);
  AttachPorts(kSecondControllerPorts, kSecondControllerPorts + 0x1F, *this);
}

std::uint8_t DmaControllers::Read(std::uint16_t port) {
  // Ranges are tested from the highest down, so each test needs only its lower bound; this relies
  // on the ranges that Attach claims.
  if (port >= kSecondControllerPorts) {
    // The second controller sits on even ports only.
    if (port % 2) return 0xFF;
    // Registers lie two ports apart here: port D0h is register 8.
    return second_.ReadRegister((port - kSecondControllerPorts) / 2);
  }
  if (port >= kPagePorts) return pages_[port - kPagePorts];
  return first_.ReadRegister(port - kFirstControllerPorts);
}

void DmaControllers::Write(std::uint16_t port, std::uint8_t value) {
  if (port >= kSecondControllerPorts) {
    if (port % 2 == 0)
      second_.WriteRegister((port - kSecondControllerPorts) / 2, value);
  } else if (port >= kPagePorts) {
    pages_[port - kPagePorts] = value;
  } else {
    first_.WriteRegister(port - kFirstControllerPorts, value);
  }
}

Dma8237& DmaControllers::ControllerOf(int channel) {
  return channel < 4 ? first_ : second_;
}

std::size_t DmaControllers::Pull(int channel, std::uint8_t* out,
                                 std::size_t wanted, std::int64_t startMicros,
                                 std::int64_t bytePeriodMicros) {
  // Channel 5, for example, is channel 1 of the second controller, with its page at port 8Bh.
  return ControllerOf(channel).Pull(channel % 4, pages_[kPageOf[channel]], out,
                                    wanted, startMicros, bytePeriodMicros);
}

}  // namespace pc
