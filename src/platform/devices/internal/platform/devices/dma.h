// The PC's two Intel 8237 DMA controllers and their page registers, as
// registers: the first controller (channels 0-3, ports 00h-0Fh) moves
// bytes, the second (channels 4-7, even ports C0h-DEh) moves 16-bit words.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/devices/port_bus.h"

namespace pc {

class Dma8237 {
 public:
  Dma8237(bool wordUnits, std::uint16_t statusPort)
      : wordUnits_(wordUnits), statusPort_(statusPort) {}

  std::uint8_t ReadRegister(int reg);
  void WriteRegister(int reg, std::uint8_t value);

  // Lets a device pull up to `wanted` bytes from memory on channel n
  // (0-3 within this controller), one unit each bytePeriodMicros from
  // startMicros. The registers move at once; the terminal-count bit shows
  // in the status register when the last unit's time has come. Returns how
  // many bytes the channel gave: none while masked or not programmed for a
  // memory-to-device transfer, fewer than wanted when its count runs out.
  std::size_t Pull(int n, std::uint8_t page, std::uint8_t* out,
                   std::size_t wanted, std::int64_t startMicros,
                   std::int64_t bytePeriodMicros);

  // The earliest time at which the status register changes by itself.
  std::int64_t NextChangeMicros() const;

 private:
  enum Register : int {
    Status = 0x08,  // read; writes go to the command register
    Request = 0x09,
    SingleMask = 0x0A,
    Mode = 0x0B,
    ClearFlipFlop = 0x0C,
    MasterClear = 0x0D,
    ClearMasks = 0x0E,
    WriteMasks = 0x0F,
  };
  struct Channel {
    std::uint16_t baseAddress = 0, address = 0;
    std::uint16_t baseCount = 0, count = 0;
    std::uint8_t mode = 0;
    bool masked = true;
    std::int64_t terminalCountAtMicros = -1;  // -1: none on the way
  };

  void LatchTerminalCounts();
  std::uint8_t TakeStatus();
  void WriteHalf(std::uint16_t& current, std::uint16_t& base,
                 std::uint8_t value);

  bool wordUnits_;
  std::uint16_t statusPort_;
  std::array<Channel, 4> channels_{};
  std::uint8_t status_ = 0;
  std::uint8_t command_ = 0;
  bool highByteNext_ = false;  // the byte-pointer flip-flop
};

// Both controllers and the page registers 80h-8Fh on the port bus.
class DmaControllers : public PortDevice {
 public:
  void Attach();
  std::uint8_t Read(std::uint16_t port) override;
  void Write(std::uint16_t port, std::uint8_t value) override;

  // Pull on channel 0-7; see Dma8237::Pull.
  std::size_t Pull(int channel, std::uint8_t* out, std::size_t wanted,
                   std::int64_t startMicros, std::int64_t bytePeriodMicros);

 private:
  Dma8237& ControllerOf(int channel);

  Dma8237 first_{false, 0x08};
  Dma8237 second_{true, 0xD0};
  std::array<std::uint8_t, 16> pages_{};
};

}  // namespace pc
