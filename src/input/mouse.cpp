// The interrupt gateway and the mouse driver calls built on it. Every wait
// loop here is one driver call per pass; the driver tracks the pointer on
// its own, the game only polls. The gateway's bytes, its data reader and
// the single-precision mouse state are the DOS program's, kept on purpose:
// see "In the code" in docs/faithful.md.
#include "input/mouse.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>

#include "app/globals.h"
#include "gfx/text_screen.h"
#include "platform/machine.h"

namespace {

// The gateway as data: entered by a far call with the addresses of the AX,
// BX, CX and DX variables on the stack, it loads the four registers, runs
// the software interrupt whose number sits at offset 26, stores them back
// and returns far, dropping the four addresses. This machine never runs
// it: CallInterrupt hands the registers to the machine's interrupt with the
// number the block holds at offset 26.
constexpr std::string_view kGatewayData[] = {
    "55,89,e5,56,57",  // push bp; mov bp,sp; push si; push di
    "8b,76,0c,8b,04",  // mov si,[bp+12]; mov ax,[si]
    "8b,76,0a,8b,1c",  // mov si,[bp+10]; mov bx,[si]
    "8b,76,08,8b,0c",  // mov si,[bp+8]; mov cx,[si]
    "8b,76,06,8b,14",  // mov si,[bp+6]; mov dx,[si]
    "cd,21",           // int 21h, its number patched before every call
    "8b,7e,0c,89,05",  // mov di,[bp+12]; mov [di],ax
    "8b,7e,0a,89,1d",  // mov di,[bp+10]; mov [di],bx
    "8b,7e,08,89,0d",  // mov di,[bp+8]; mov [di],cx
    "8b,7e,06,89,15",  // mov di,[bp+6]; mov [di],dx
    "5f,5e,5d",        // pop di; pop si; pop bp
    "ca,08,00",        // retf 8
    "#",
};

constexpr int kInterruptNumberOffset = 26;
constexpr int kMaxGatewayItems = 100;
constexpr int kMouseInterrupt = 0x33;

// The data reader over the gateway's list: item by item, line after line;
// past the last line it answers the end marker.
void RestoreGatewayData() {
  gatewayDataLine = 0;
  gatewayDataPosition = 0;
}

std::string_view ReadGatewayItem() {
  constexpr int lineCount = std::size(kGatewayData);
  while (gatewayDataLine < lineCount &&
         gatewayDataPosition > kGatewayData[gatewayDataLine].size()) {
    ++gatewayDataLine;
    gatewayDataPosition = 0;
  }
  if (gatewayDataLine >= lineCount) return "#";
  const std::string_view text = kGatewayData[gatewayDataLine];
  std::size_t end = text.find(',', gatewayDataPosition);
  if (end == std::string_view::npos) end = text.size();
  const std::string_view item =
      text.substr(gatewayDataPosition, end - gatewayDataPosition);
  gatewayDataPosition = end + 1;
  return item;
}

// A driver call whose answer the game does not look at.
void DriverCall(std::int16_t ax, std::int16_t bx, std::int16_t cx,
                std::int16_t dx) {
  CallInterrupt(kMouseInterrupt, ax, bx, cx, dx);
}

std::int16_t RoundHalfToEven(float value) {
  return static_cast<std::int16_t>(std::nearbyint(value));
}

}  // namespace

void LoadInterruptStub() {
  RestoreGatewayData();
  for (int i = 0; i < kMaxGatewayItems; ++i) {
    const std::string_view item = ReadGatewayItem();
    if (item == "#") break;
    // A list longer than the block would write past it; the rest is not
    // taken.
    if (i >= static_cast<int>(sizeof interruptStub)) break;
    unsigned value = 0;
    std::from_chars(item.data(), item.data() + item.size(), value, 16);
    interruptStub[i] = static_cast<std::uint8_t>(value & 0xFF);
  }
}

std::int16_t CallInterrupt(int intNo, std::int16_t& ax, std::int16_t& bx,
                           std::int16_t& cx, std::int16_t& dx) {
  if (interruptStub[0] == 0 && interruptStub[1] == 0) {
    PrintLine(" ERROR: Could not load mouse!");
    pc::EndProgram();
  }
  interruptStub[kInterruptNumberOffset] = static_cast<std::uint8_t>(intNo);
  pc::Registers registers;
  registers.ax = static_cast<std::uint16_t>(ax);
  registers.bx = static_cast<std::uint16_t>(bx);
  registers.cx = static_cast<std::uint16_t>(cx);
  registers.dx = static_cast<std::uint16_t>(dx);
  pc::Interrupt(interruptStub[kInterruptNumberOffset], registers);
  ax = static_cast<std::int16_t>(registers.ax);
  bx = static_cast<std::int16_t>(registers.bx);
  cx = static_cast<std::int16_t>(registers.cx);
  dx = static_cast<std::int16_t>(registers.dx);
  return ax;
}

void MouseReset() {
  DriverCall(0, 0, 0, 0);
  // Text pointer: keep the character, invert every attribute bit.
  DriverCall(0x0A, 0, static_cast<std::int16_t>(0xFFFF),
             static_cast<std::int16_t>(0xFF00));
}

void MouseCursor(int show) { DriverCall(show == 0 ? 2 : 1, 0, 0, 0); }

void MousePoll() {
  std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
  CallInterrupt(kMouseInterrupt, ax, bx, cx, dx);
  mouseButtons = static_cast<float>(bx);
  mouseCol = static_cast<float>(cx / 8.0 + 1.0);
  mouseRow = static_cast<float>(dx / 8.0 + 1.0);
}

void SetMouseRangeX(int min, int max) {
  DriverCall(7, 0, static_cast<std::int16_t>(min * 2 - 2),
             static_cast<std::int16_t>(max * 2 - 2));
}

void SetMouseRangeY(int min, int max) {
  DriverCall(8, 0, static_cast<std::int16_t>(min - 2),
             static_cast<std::int16_t>(max - 2));
}

// The first poll is remembered rounded but later polls are compared
// unrounded, so a pointer resting off a multiple of 8 driver units counts as
// a change after one more poll. That is how the game has always behaved and
// it is kept on purpose.
void WaitMouseChange() {
  MousePoll();
  const std::int16_t col = RoundHalfToEven(mouseCol);
  const std::int16_t row = RoundHalfToEven(mouseRow);
  const std::int16_t buttons = RoundHalfToEven(mouseButtons);
  do {
    MousePoll();
  } while (mouseCol == col && mouseRow == row && mouseButtons == buttons);
}

void WaitMouseRelease() {
  while (mouseButtons != 0) MousePoll();
}
