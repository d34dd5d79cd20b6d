// The display adapter's output stage: the text screen through the 9 x 16
// character generator (with the attribute blink), or the visible graphics
// page through the default palette with the mouse driver's pointer on top.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/host.h"
#include "platform/pc/devices.h"
#include "platform/pc/fonts.h"
#include "platform/pc/internal.h"

namespace pc {

// Opaque 0xAARRGGBB colours, indexed by a page pixel or by half of a text attribute. The pointer
// arrow relies on entry 0 being black and entry 15 white.
const std::uint32_t kPalette[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
    0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
    0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

namespace {

// A glyph row holds only eight bits; RenderCell works out the ninth column itself.
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kTextFrameWidth = kTextColumns * kCellWidth;
constexpr int kTextFrameHeight = kTextRows * kCellHeight;
constexpr int kPageBytes = kScreenWidth * kScreenHeight;
constexpr int kTextCells = kTextColumns * kTextRows;
// Blinking characters change every 16 frames of a 60 Hz display.
constexpr std::int64_t kBlinkHalfPeriodUs = 266'667;

// The driver's graphics pointer: an arrow with its hot spot on the tip.
// 'X' black outline, '#' white, '.' transparent.
constexpr int kArrowWidth = 11;
constexpr int kArrowHeight = 17;
constexpr const char* kArrow[kArrowHeight] = {
    "X..........", "XX.........", "X#X........", "X##X.......", "X###X......",
    "X####X.....", "X#####X....", "X######X...", "X#######X..", "X########X.",
    "X#####XXXXX", "X##X##X....", "X#X.X##X...", "XX..X##X...", "X....X##X..",
    ".....X##X..", "......XX...",
};

// One captured screen state. TakePicture fills either page or cells, as graphics says, and leaves
// the other with old contents, so graphics must be compared before either array.
struct Picture {
  bool valid = false;
  bool graphics = false;
  int blinkPhase = 0;
  MousePointer pointer;
  std::array<std::uint8_t, kPageBytes> page{};
  std::array<TextCell, kTextCells> cells{};
};
// The picture drawn last. It starts out not valid, so the first RenderDisplay call draws even
// without force.
Picture lastPicture;

// The low bit of the count of half periods since time zero: 300,000 us lies in half period 1 and
// gives 1, 600,000 us lies in half period 2 and gives 0.
int BlinkPhase() {
  return static_cast<int>((host::NowMicros() / kBlinkHalfPeriodUs) & 1);
}

bool AnyCellBlinks(const TextCell* cells) {
  return std::any_of(cells, cells + kTextCells, [](const TextCell& cell) {
    return cell.attribute & 0x80;
  });
}

// Two hidden pointers are equal wherever they are, so moving a hidden mouse causes no redraw.
bool SamePointer(const MousePointer& a, const MousePointer& b) {
  if (a.shown != b.shown) return false;
  return !a.shown || (a.driverX == b.driverX && a.driverY == b.driverY &&
                      a.textScreenMask == b.textScreenMask &&
                      a.textCursorMask == b.textCursorMask);
}

// What the screen shows now, in the form cheapest to compare.
void TakePicture(Picture& picture) {
  picture.valid = true;
  picture.graphics = GraphicsModeOn();
  picture.pointer = CurrentMousePointer();
  if (picture.graphics) {
    std::memcpy(picture.page.data(), PagePixels(VisiblePage()), kPageBytes);
    // The phase stays 0 where nothing can blink; otherwise the passing of time alone would make
    // two equal pictures differ.
    picture.blinkPhase = 0;
  } else {
    const TextCell* cells = TextScreenCells();
    std::copy(cells, cells + kTextCells, picture.cells.begin());
    picture.blinkPhase = AnyCellBlinks(cells) ? BlinkPhase() : 0;
  }
}

// Cheap fields are compared first and the large arrays last. A picture that was never taken equals
// nothing, not even another such picture.
bool SamePicture(const Picture& a, const Picture& b) {
  if (!a.valid || !b.valid || a.graphics != b.graphics ||
      a.blinkPhase != b.blinkPhase || !SamePointer(a.pointer, b.pointer))
    return false;
  // Both pictures are in the same mode by now, so the mode of a decides for both.
  if (a.graphics) return a.page == b.page;
  return std::equal(a.cells.begin(), a.cells.end(), b.cells.begin(),
                    [](const TextCell& x, const TextCell& y) {
                      return x.character == y.character &&
                             x.attribute == y.attribute;
                    });
}

void RenderGraphics(const Picture& picture, Frame& frame) {
  frame.width = kScreenWidth;
  frame.height = kScreenHeight;
  frame.pixels.resize(kPageBytes);
  // The mask keeps the index within the 16 palette entries whatever the page byte holds.
  for (int i = 0; i < kPageBytes; ++i)
    frame.pixels[i] = kPalette[picture.page[i] & 0x0F];
  if (!picture.pointer.shown) return;
  // Two driver units per pixel, rounded down also left of the screen.
  int hotX = picture.pointer.driverX >> 1;
  int hotY = picture.pointer.driverY;
  for (int row = 0; row < kArrowHeight; ++row) {
    int y = hotY + row;
    // The arrow is clipped dot by dot, since its hot spot may lie near an edge or outside the
    // screen; an unclipped write would land in another row or outside the buffer.
    if (y < 0 || y >= kScreenHeight) continue;
    for (int column = 0; column < kArrowWidth; ++column) {
      int x = hotX + column;
      char dot = kArrow[row][column];
      if (x < 0 || x >= kScreenWidth || dot == '.') continue;
      frame.pixels[y * kScreenWidth + x] = kPalette[dot == 'X' ? 0 : 15];
    }
  }
}

// One character cell; the ninth column repeats the eighth for the line
// drawing characters C0h-DFh, so that their lines join.
void RenderCell(TextCell cell, bool blinkOff, std::uint32_t* topLeft) {
  // Bit 7 of the attribute is the blink flag, which leaves three bits for the background.
  // Attribute 9Eh is a blinking character of colour 14 on background 1.
  std::uint32_t background = kPalette[(cell.attribute >> 4) & 0x07];
  // In the off phase the character is drawn in its own background colour, so it vanishes while the
  // cell keeps its colour.
  std::uint32_t foreground = (cell.attribute & 0x80) && blinkOff
                                 ? background
                                 : kPalette[cell.attribute & 0x0F];
  bool extend = cell.character >= 0xC0 && cell.character <= 0xDF;
  const std::uint8_t* glyph = kTextFont8x16[cell.character];
  for (int row = 0; row < kCellHeight; ++row) {
    // The step is a whole frame row, not a cell's width, because the cell is drawn in place in the
    // text frame.
    std::uint32_t* pixel = topLeft + row * kTextFrameWidth;
    unsigned bits = glyph[row];
    for (int column = 0; column < 8; ++column)
      pixel[column] = (bits & (0x80 >> column)) ? foreground : background;
    // Bit 0 is the eighth column's dot. Outside the extended range the ninth column is plain
    // background and forms the gap between characters.
    pixel[8] = extend && (bits & 0x01) ? foreground : background;
  }
}

void RenderText(const Picture& picture, Frame& frame) {
  frame.width = kTextFrameWidth;
  frame.height = kTextFrameHeight;
  frame.pixels.resize(static_cast<std::size_t>(kTextFrameWidth) *
                      kTextFrameHeight);
  // The software text pointer: the cell under it is masked and toggled.
  int pointerCell = -1;
  // The driver counts eight units per cell in both directions, so driverX 100 falls in column 12.
  // Clamping keeps the pointer on an edge cell when the position is outside the screen.
  if (picture.pointer.shown) {
    int column = std::clamp(picture.pointer.driverX / 8, 0, kTextColumns - 1);
    int row = std::clamp(picture.pointer.driverY / 8, 0, kTextRows - 1);
    pointerCell = row * kTextColumns + column;
  }
  // Phase 1 is the half period in which blinking characters are hidden; a screen without blinking
  // cells stays in phase 0.
  bool blinkOff = picture.blinkPhase == 1;
  for (int i = 0; i < kTextCells; ++i) {
    TextCell cell = picture.cells[i];
    if (i == pointerCell) {
      // The character is the low byte and the attribute the high byte, as the masks expect. With
      // masks 77FFh and 7700h, an 'A' of attribute 07h goes from 0741h to 7041h: the same letter
      // with its colours swapped. The picture's own cell stays as captured, so later comparisons
      // see the screen without the pointer.
      std::uint16_t word =
          static_cast<std::uint16_t>((((cell.character | cell.attribute << 8) &
                                       picture.pointer.textScreenMask) ^
                                      picture.pointer.textCursorMask));
      cell = {static_cast<std::uint8_t>(word & 0xFF),
              static_cast<std::uint8_t>(word >> 8)};
    }
    int row = i / kTextColumns, column = i % kTextColumns;
    RenderCell(cell, blinkOff,
               frame.pixels.data() + row * kCellHeight * kTextFrameWidth +
                   column * kCellWidth);
  }
}

}  // namespace

// Captures the screen, compares it with the picture drawn last and draws only on a difference or
// when forced. On false the frame is left as it was, so the caller must still hold the earlier
// pixels or pass force. The capture buffer is static and shared by all calls, so calls must not
// overlap.
bool RenderDisplay(Frame& frame, bool force) {
  static Picture now;
  TakePicture(now);
  if (!force && SamePicture(now, lastPicture)) return false;
  if (now.graphics)
    RenderGraphics(now, frame);
  else
    RenderText(now, frame);
  // What was just drawn becomes the picture that the next call compares with; the older one ends
  // up in the buffer that TakePicture refills. This happens only after drawing, so lastPicture
  // always matches the last frame produced.
  std::swap(now, lastPicture);
  return true;
}

std::int64_t NextDisplayChangeMicros() {
  if (GraphicsModeOn() || !AnyCellBlinks(TextScreenCells()))
    return host::kNoDeadline;
  // The start of the next half period, later than now even when now is exactly on a boundary:
  // 300,000 us gives 533,334. It uses the same division as BlinkPhase, so the phase has changed by
  // the time the deadline arrives.
  return (host::NowMicros() / kBlinkHalfPeriodUs + 1) * kBlinkHalfPeriodUs;
}

}  // namespace pc
