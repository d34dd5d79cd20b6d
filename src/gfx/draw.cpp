/*
 * Writes boxes, pixels, pen lines and pixel blocks straight into the bytes of the active page, one
 * byte per pixel and kWidth bytes per row. Coordinates pass through RoundToPixel first, which
 * bounds them so that the integer arithmetic after it cannot overflow; clipping to the screen
 * comes later, in the integer code. The page pointer is fetched anew for each operation, so
 * SetPages decides where the next one draws.
 */
#include "gfx/draw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/machine.h"

namespace {

constexpr int kWidth = pc::kScreenWidth;
constexpr int kHeight = pc::kScreenHeight;
constexpr int kPageBytes = kWidth * kHeight;

// Far off the screen, yet small enough that sums of a few stay in an int.
constexpr int kFarAway = 1 << 20;

// Nearest, halves to even (the default rounding mode). Whole numbers, what
// callers nearly always pass, skip the library call.
int RoundToPixel(float value) {
  // Converting a float beyond the range of int is undefined, so the bounds come before the cast.
  // NaN fails both comparisons and takes the slow path.
  if (value > -kFarAway && value < kFarAway) {
    const int whole = static_cast<int>(value);
    if (static_cast<float>(whole) == value) return whole;
  }
  const float rounded = std::nearbyint(value);
  // Negated so that NaN, which fails every ordered comparison, also ends at -kFarAway instead of
  // reaching the cast.
  if (!(rounded > -kFarAway)) return -kFarAway;
  if (rounded > kFarAway) return kFarAway;
  return static_cast<int>(rounded);
}

// The four bit planes keep the low four bits of a colour.
std::uint8_t RoundToColour(float colour) {
  // The mask wraps instead of clamping: 16 becomes 0 and -1 becomes 15.
  return static_cast<std::uint8_t>(RoundToPixel(colour) & 15);
}

std::uint8_t* ActivePixels() { return pc::PagePixels(pc::ActivePage()); }

// Corners may come in either order and both belong to the rectangle.
void FillRect(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, kWidth - 1);
  y2 = std::min(y2, kHeight - 1);
  // A box wholly off the screen ends up inverted: columns 330 to 340 become 330 to 319. Going on
  // would turn a width of -10 into a huge size_t for memset.
  if (x1 > x2 || y1 > y2) return;
  const auto rowBytes = static_cast<std::size_t>(x2 - x1 + 1);
  std::uint8_t* row = ActivePixels() + y1 * kWidth + x1;
  for (int y = y1; y <= y2; ++y, row += kWidth)
    std::memset(row, colour, rowBytes);
}

void FrameRect(int x1, int y1, int x2, int y2, std::uint8_t colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // Each side is clipped by itself, so a side off the screen disappears instead of being drawn
  // along the screen's border.
  if (x1 < 0 || y1 < 0 || x2 >= kWidth || y2 >= kHeight) {
    FillRect(x1, y1, x2, y1, colour);
    FillRect(x1, y2, x2, y2, colour);
    FillRect(x1, y1, x1, y2, colour);
    FillRect(x2, y1, x2, y2, colour);
    return;
  }
  std::uint8_t* page = ActivePixels();
  const auto rowBytes = static_cast<std::size_t>(x2 - x1 + 1);
  std::memset(page + y1 * kWidth + x1, colour, rowBytes);
  std::memset(page + y2 * kWidth + x1, colour, rowBytes);
  // The two rows above already hold the corners, so only the rows between them remain.
  for (int y = y1 + 1; y < y2; ++y) {
    page[y * kWidth + x1] = colour;
    page[y * kWidth + x2] = colour;
  }
}

bool ValidPage(int page) { return page >= 0 && page < pc::kPageCount; }

// Both boxes are the same six rectangles; only the bevel colours differ.
void DrawBevelledBox(float x1, float y1, float x2, float y2, float fill,
                     const float (&bevel)[4]) {
  // The order matters, as each frame overwrites part of the one before. For corners 0 and 10,
  // colour 0 survives on the right and bottom at 10, bevel[0] on the left and top at 0, bevel[1]
  // at 9, bevel[2] at 1 and bevel[3] at 8; the fill takes 2 to 7.
  FrameBox(x1, y1, x2, y2, 0);
  FrameBox(x1, y1, x2 - 1, y2 - 1, bevel[0]);
  FrameBox(x1 + 1, y1 + 1, x2 - 1, y2 - 1, bevel[1]);
  FrameBox(x1 + 1, y1 + 1, x2 - 2, y2 - 2, bevel[2]);
  FrameBox(x1 + 2, y1 + 2, x2 - 2, y2 - 2, bevel[3]);
  FillBox(x1 + 2, y1 + 2, x2 - 3, y2 - 3, fill);
}

}  // namespace

void FillBox(float x1, float y1, float x2, float y2, float colour) {
  FillRect(RoundToPixel(x1), RoundToPixel(y1), RoundToPixel(x2),
           RoundToPixel(y2), RoundToColour(colour));
}

void FrameBox(float x1, float y1, float x2, float y2, float colour) {
  FrameRect(RoundToPixel(x1), RoundToPixel(y1), RoundToPixel(x2),
            RoundToPixel(y2), RoundToColour(colour));
}

void SetPixel(float x, float y, float colour) {
  const int px = RoundToPixel(x);
  const int py = RoundToPixel(y);
  // Tested after rounding, so an x of -0.4 still hits column 0.
  if (px < 0 || px >= kWidth || py < 0 || py >= kHeight) return;
  ActivePixels()[py * kWidth + px] = RoundToColour(colour);
}

// Commands are a letter and an optional decimal number: "c" n sets the pen
// colour, "u" "d" "l" "r" move the pen n pixels (1 without a number) and
// draw the line from the old position to the new one. Other letters draw
// nothing.
void DrawPath(float x, float y, std::string_view path) {
  int penX = RoundToPixel(x);
  int penY = RoundToPixel(y);
  std::uint8_t penColour = 15;
  std::size_t i = 0;
  while (i < path.size()) {
    char command = path[i++];
    if (command >= 'A' && command <= 'Z') command = command - 'A' + 'a';
    bool hasNumber = false;
    int number = 0;
    while (i < path.size() && path[i] >= '0' && path[i] <= '9') {
      // Capped after each digit, so a long run of digits cannot overflow the int.
      number = std::min(number * 10 + (path[i++] - '0'), kFarAway);
      hasNumber = true;
    }
    int dx = 0;
    int dy = 0;
    switch (command) {
      case 'c':
        if (hasNumber) penColour = static_cast<std::uint8_t>(number & 15);
        continue;
      case 'u':
        dy = -1;
        break;
      case 'd':
        dy = 1;
        break;
      case 'l':
        dx = -1;
        break;
      case 'r':
        dx = 1;
        break;
      default:
        // Continues the while loop; the number after an unknown letter has already been consumed.
        continue;
    }
    const int steps = hasNumber ? number : 1;
    // The clamp keeps the pen bounded however many moves a path adds up.
    const int toX = std::clamp(penX + dx * steps, -kFarAway, kFarAway);
    const int toY = std::clamp(penY + dy * steps, -kFarAway, kFarAway);
    // Only one axis moves, so this is a line one pixel thick with both ends included: "r3" from x
    // 10 paints 10 to 13, and "r0" paints one pixel.
    FillRect(penX, penY, toX, toY, penColour);
    penX = toX;
    penY = toY;
  }
}

void CopyPage(int from, int to) {
  if (from == to || !ValidPage(from) || !ValidPage(to)) return;
  std::memcpy(pc::PagePixels(to), pc::PagePixels(from), kPageBytes);
}

void SetPages(int active, int visible) {
  if (!pc::GraphicsModeOn()) pc::SetGraphicsMode();
  pc::SelectPages(active, visible);
}

void GrabBlock(float x1, float y1, float x2, float y2, BlockBuffer& buffer) {
  int left = RoundToPixel(x1);
  int top = RoundToPixel(y1);
  int right = RoundToPixel(x2);
  int bottom = RoundToPixel(y2);
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // Sides may reach 2097153 pixels, whose product needs more than 32 bits.
  const long long width = right - left + 1LL;
  const long long height = bottom - top + 1LL;
  // A refused block leaves size 0, which PutBlock ignores.
  buffer.width = 0;
  buffer.height = 0;
  if (width * height > kBlockPixels) return;
  buffer.width = static_cast<std::int16_t>(width);
  buffer.height = static_cast<std::int16_t>(height);
  const std::uint8_t* page = ActivePixels();
  std::uint8_t* out = buffer.pixels;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x, ++out) {
      const bool onScreen = x >= 0 && x < kWidth && y >= 0 && y < kHeight;
      *out = onScreen ? page[y * kWidth + x] : 0;
    }
  }
}

void PutBlock(float x, float y, const BlockBuffer& buffer) {
  const int width = buffer.width;
  const int height = buffer.height;
  if (width <= 0 || height <= 0 || width * height > kBlockPixels) return;
  const int left = RoundToPixel(x);
  const int top = RoundToPixel(y);
  // Block columns that fall on the screen: left -3 starts at column 3, and left 310 with width 21
  // stops before column 10.
  const int firstColumn = std::max(0, -left);
  const int lastColumn = std::min(width, kWidth - left);
  if (firstColumn >= lastColumn) return;
  std::uint8_t* page = ActivePixels();
  for (int row = 0; row < height; ++row) {
    const int py = top + row;
    if (py < 0 || py >= kHeight) continue;
    std::memcpy(page + py * kWidth + left + firstColumn,
                buffer.pixels + row * width + firstColumn,
                static_cast<std::size_t>(lastColumn - firstColumn));
  }
}

void DrawRaisedBox(float x1, float y1, float x2, float y2, float fill) {
  // Light on the left and top, dark on the right and bottom; the sunken box reverses this.
  DrawBevelledBox(x1, y1, x2, y2, fill, {7, 8, 15, 7});
}

void DrawSunkenBox(float x1, float y1, float x2, float y2, float fill) {
  DrawBevelledBox(x1, y1, x2, y2, fill, {8, 7, 7, 15});
}
