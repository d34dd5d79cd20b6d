// The display adapter's output stage: the text screen through the 9 x 16
// character generator (with the attribute blink), or the visible graphics
// page through the default palette with the mouse driver's pointer on top.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "platform/devices/devices.h"
#include "platform/devices/fonts.h"
#include "platform/devices/internal.h"
#include "platform/host.h"

namespace pc {

// A const at namespace scope is normally private to its source file; the extern declaration in
// devices.h makes this table visible to others.
const std::uint32_t kPalette[16] = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA, 0xFFAA0000, 0xFFAA00AA,
    0xFFAA5500, 0xFFAAAAAA, 0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,
    0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,
};

namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
// 80 columns of 9 pixels by 25 rows of 16 make a text frame of 720 x 400.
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

// Update compares whole cell arrays with memcmp, where a padding byte could make equal cells look
// different.
static_assert(sizeof(TextCell) == 2, "cells compare as bytes");

// The state that the frame was last drawn from, which later looks are compared with. Only the part
// for the current mode is kept up to date: page in graphics, cells in text. Until valid is set,
// Update draws everything.
struct Snapshot {
  bool valid = false;
  bool graphics = false;
  bool anyBlinks = false;  // in text mode
  int blinkPhase = 0;
  int visiblePage = 0;
  std::uint64_t pageHandOuts = 0;  // when the page was last compared
  MousePointer pointer;
  std::array<std::uint8_t, kPageBytes> page{};
  std::array<TextCell, kTextCells> cells{};
};

int BlinkPhase() {
  // The phase flips at each multiple of the half period: at 300000 microseconds the quotient is 1,
  // the phase in which blinking characters are hidden.
  return static_cast<int>((host::NowMicros() / kBlinkHalfPeriodUs) & 1);
}

bool AnyCellBlinks(const TextCell* cells) {
  return std::any_of(cells, cells + kTextCells, [](const TextCell& cell) {
    return cell.attribute & 0x80;
  });
}

bool SamePointer(const MousePointer& a, const MousePointer& b) {
  if (a.shown != b.shown) return false;
  // Two hidden pointers are equal wherever they are, so moving a hidden pointer causes no redraw.
  return !a.shown || (a.driverX == b.driverX && a.driverY == b.driverY &&
                      a.textScreenMask == b.textScreenMask &&
                      a.textCursorMask == b.textCursorMask);
}

bool SameCell(const TextCell& a, const TextCell& b) {
  return a.character == b.character && a.attribute == b.attribute;
}

// What the screen shows now, in the form cheapest to compare.
void TakePicture(Snapshot& picture) {
  picture.valid = true;
  picture.graphics = GraphicsModeOn();
  picture.pointer = CurrentMousePointer();
  if (picture.graphics) {
    picture.visiblePage = VisiblePage();
    std::memcpy(picture.page.data(), PagePixels(picture.visiblePage),
                kPageBytes);
    // Read after the PagePixels call above, so that this look's own hand-out is not taken for a
    // change next time.
    picture.pageHandOuts = PageHandOuts();
    picture.blinkPhase = 0;
  } else {
    const TextCell* cells = TextScreenCells();
    std::copy(cells, cells + kTextCells, picture.cells.begin());
    picture.anyBlinks = AnyCellBlinks(cells);
    // Held at 0 while nothing blinks, so that passing time alone does not count as a change.
    picture.blinkPhase = picture.anyBlinks ? BlinkPhase() : 0;
  }
}

// Two driver units per pixel, rounded down also left of the screen.
Rect ArrowRect(const MousePointer& pointer) {
  if (!pointer.shown) return {};
  // The shift takes a driverX of -3 to pixel -2, where a division would give -1.
  return {pointer.driverX >> 1, pointer.driverY, kArrowWidth, kArrowHeight};
}

Rect Clipped(const Rect& rect, int width, int height) {
  const int left = std::max(rect.x, 0), top = std::max(rect.y, 0);
  const int right = std::min(rect.x + rect.width, width);
  const int bottom = std::min(rect.y + rect.height, height);
  // Without an overlap the result is the empty rectangle, which AddJoined drops.
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

void SizeFrame(Frame& frame, int width, int height) {
  frame.width = width;
  frame.height = height;
  frame.pixels.resize(static_cast<std::size_t>(width) * height);
}

// `area` of the graphics picture, which lies within the screen.
void RenderGraphics(const Snapshot& picture, Frame& frame, const Rect& area) {
  // The page's pixels go down first, which also wipes out a pointer drawn there earlier; the part
  // of the arrow inside the area then goes on top.
  for (int y = area.y; y < area.y + area.height; ++y) {
    const std::uint8_t* from = picture.page.data() + y * kScreenWidth;
    std::uint32_t* to = frame.pixels.data() + y * kScreenWidth;
    for (int x = area.x; x < area.x + area.width; ++x)
      to[x] = kPalette[from[x] & 0x0F];
  }
  const Rect arrow = ArrowRect(picture.pointer);
  // The clipped rectangle limits the drawing, while the unclipped one still indexes the shape:
  // with the arrow at x -2, screen column 0 shows arrow column 2. A hidden pointer gives an empty
  // range and the loops do not run.
  const Rect drawn = Clipped(arrow, kScreenWidth, kScreenHeight);
  const int left = std::max(drawn.x, area.x);
  const int right = std::min(drawn.x + drawn.width, area.x + area.width);
  const int top = std::max(drawn.y, area.y);
  const int bottom = std::min(drawn.y + drawn.height, area.y + area.height);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const char dot = kArrow[y - arrow.y][x - arrow.x];
      if (dot != '.')
        frame.pixels[y * kScreenWidth + x] = kPalette[dot == 'X' ? 0 : 15];
    }
  }
}

// One character cell; the ninth column repeats the eighth for the line
// drawing characters C0h-DFh, so that their lines join.
void RenderCell(TextCell cell, bool blinkOff, std::uint32_t* topLeft) {
  // Bit 7 of the attribute is the blink, which leaves three bits and so eight colours for the
  // background.
  std::uint32_t background = kPalette[(cell.attribute >> 4) & 0x07];
  // In the off phase a blinking character is painted in its own background colour, which hides it
  // without touching the cell.
  std::uint32_t foreground = (cell.attribute & 0x80) && blinkOff
                                 ? background
                                 : kPalette[cell.attribute & 0x0F];
  bool extend = cell.character >= 0xC0 && cell.character <= 0xDF;
  const std::uint8_t* glyph = kTextFont8x16[cell.character];
  for (int row = 0; row < kCellHeight; ++row) {
    std::uint32_t* pixel = topLeft + row * kTextFrameWidth;
    unsigned bits = glyph[row];
    for (int column = 0; column < 8; ++column)
      pixel[column] = (bits & (0x80 >> column)) ? foreground : background;
    pixel[8] = extend && (bits & 0x01) ? foreground : background;
  }
}

// The cell under the software text pointer, -1 when it is hidden.
int PointerCell(const MousePointer& pointer) {
  if (!pointer.shown) return -1;
  // A text cell is 8 driver units in both directions, so driverX 639 is column 79. The clamp keeps
  // a pointer beyond the edge in the outermost cell.
  const int column = std::clamp(pointer.driverX / 8, 0, kTextColumns - 1);
  const int row = std::clamp(pointer.driverY / 8, 0, kTextRows - 1);
  return row * kTextColumns + column;
}

// Cells first to last (row by row, both included) of the text picture.
void RenderText(const Snapshot& picture, Frame& frame, int first, int last) {
  // The cell under the pointer is masked and toggled.
  const int pointerCell = PointerCell(picture.pointer);
  const bool blinkOff = picture.blinkPhase == 1;
  for (int i = first; i <= last; ++i) {
    TextCell cell = picture.cells[i];
    if (i == pointerCell) {
      // Character in the low byte and attribute in the high byte; the screen mask keeps bits and
      // the cursor mask then flips some. With masks FFFFh and FF00h, an 'A' of attribute 07h turns
      // from 0741h into F841h.
      std::uint16_t word =
          static_cast<std::uint16_t>((((cell.character | cell.attribute << 8) &
                                       picture.pointer.textScreenMask) ^
                                      picture.pointer.textCursorMask));
      cell = {static_cast<std::uint8_t>(word & 0xFF),
              static_cast<std::uint8_t>(word >> 8)};
    }
    int row = i / kTextColumns, column = i % kTextColumns;
    // Cell 81 is row 1, column 1, so its top left pixel is at 16 * 720 + 9 = 11529.
    RenderCell(cell, blinkOff,
               frame.pixels.data() + row * kCellHeight * kTextFrameWidth +
                   column * kCellWidth);
  }
}

// Sizes the frame for the mode before drawing. The partial redraws in Update rely on that size and
// never set it themselves.
Rect RenderWhole(const Snapshot& picture, Frame& frame) {
  if (picture.graphics) {
    SizeFrame(frame, kScreenWidth, kScreenHeight);
    RenderGraphics(picture, frame, {0, 0, kScreenWidth, kScreenHeight});
  } else {
    SizeFrame(frame, kTextFrameWidth, kTextFrameHeight);
    RenderText(picture, frame, 0, kTextCells - 1);
  }
  return {0, 0, frame.width, frame.height};
}

bool Touch(const Rect& a, const Rect& b) {
  // The comparisons include equality, so rectangles that merely share an edge also join.
  return a.x <= b.x + b.width && b.x <= a.x + a.width &&
         a.y <= b.y + b.height && b.y <= a.y + a.height;
}

void AddJoined(std::vector<Rect>& rects, Rect rect) {
  // An empty rectangle at 0, 0 would otherwise touch others near that corner and be joined with
  // them.
  if (rect.width <= 0 || rect.height <= 0) return;
  // A joined rectangle may now touch one that the new one did not.
  for (auto other = rects.begin(); other != rects.end();) {
    if (!Touch(*other, rect)) {
      ++other;
      continue;
    }
    const int right = std::max(rect.x + rect.width, other->x + other->width);
    const int bottom = std::max(rect.y + rect.height, other->y + other->height);
    rect.x = std::min(rect.x, other->x);
    rect.y = std::min(rect.y, other->y);
    rect.width = right - rect.x;
    rect.height = bottom - rect.y;
    rects.erase(other);
    // The erase invalidated the iterator, and the grown rectangle has to be tested against all
    // that are left. Each restart follows a removal, so the loop ends, and no two rectangles in
    // the list touch.
    other = rects.begin();
  }
  rects.push_back(rect);
}

// The page's changed rows, each run of them as wide as its changes; the
// picture takes the new pixels.
void TakePageChanges(Snapshot& picture, const std::uint8_t* page,
                     std::vector<Rect>& changed) {
  Rect run;
  // The loop goes one step past the last row to hand over a run that reaches the bottom. That step
  // is tested before memcmp, which would otherwise read beyond the page.
  for (int y = 0; y <= kScreenHeight; ++y) {
    const std::uint8_t* now = page + y * kScreenWidth;
    std::uint8_t* was = picture.page.data() + y * kScreenWidth;
    if (y == kScreenHeight || std::memcmp(now, was, kScreenWidth) == 0) {
      AddJoined(changed, run);
      run = {};
      continue;
    }
    // The two scans need no bounds, as memcmp has just found a difference in this row.
    int left = 0, right = kScreenWidth - 1;
    while (now[left] == was[left]) ++left;
    while (now[right] == was[right]) --right;
    std::memcpy(was + left, now + left,
                static_cast<std::size_t>(right - left + 1));
    if (run.height == 0) {
      run = {left, y, right - left + 1, 1};
      continue;
    }
    // The run widens to cover both rows: columns 50 to 59 followed by 40 to 54 give x 40, width
    // 20, height 2.
    const int runRight = std::max(run.x + run.width, right + 1);
    run.x = std::min(run.x, left);
    run.width = runRight - run.x;
    ++run.height;
  }
}

}  // namespace

struct DisplayOutput::Shown {
  Snapshot picture;
};

DisplayOutput::DisplayOutput() : shown_(std::make_unique<Shown>()) {}
// Defined here, where Shown is complete, because unique_ptr needs the full type to delete it.
DisplayOutput::~DisplayOutput() = default;

// Compares the machine's present state with the snapshot, brings the snapshot up to date and then
// redraws from it just the pieces that differ. The returned reference is to a member that the next
// call clears.
const std::vector<Rect>& DisplayOutput::Update(bool whole) {
  changed_.clear();
  Snapshot& picture = shown_->picture;
  // The two modes have frames of different sizes, so after a change of mode nothing of the old
  // frame can be reused.
  if (whole || !picture.valid || picture.graphics != GraphicsModeOn()) {
    TakePicture(picture);
    changed_.push_back(RenderWhole(picture, frame_));
    return changed_;
  }
  const MousePointer pointer = CurrentMousePointer();
  const bool pointerMoved = !SamePointer(pointer, picture.pointer);
  // The old position is needed below, since the picture must be restored where the pointer was as
  // well as drawn where it is now.
  const MousePointer before = picture.pointer;
  picture.pointer = pointer;
  if (picture.graphics) {
    // Pages change only through pointers that PagePixels handed out.
    if (PageHandOuts() != picture.pageHandOuts ||
        VisiblePage() != picture.visiblePage) {
      picture.visiblePage = VisiblePage();
      TakePageChanges(picture, PagePixels(picture.visiblePage), changed_);
      // Stored only after PagePixels was called for the comparison, for the same reason as in
      // TakePicture.
      picture.pageHandOuts = PageHandOuts();
    }
    if (pointerMoved) {
      AddJoined(changed_,
                Clipped(ArrowRect(before), kScreenWidth, kScreenHeight));
      AddJoined(changed_,
                Clipped(ArrowRect(pointer), kScreenWidth, kScreenHeight));
    }
    // Rendering waits until all rectangles are joined and the snapshot holds the new page, so each
    // area is drawn once, and a change beneath the arrow gets the arrow back on top.
    for (const Rect& rect : changed_) RenderGraphics(picture, frame_, rect);
    return changed_;
  }
  const TextCell* cells = TextScreenCells();
  // Most looks find the same cells: the blink alone then decides.
  const bool sameCells =
      std::memcmp(cells, picture.cells.data(), sizeof(picture.cells)) == 0;
  // With the same cells the earlier answer still holds and the scan is saved.
  if (!sameCells) picture.anyBlinks = AnyCellBlinks(cells);
  const int phase = picture.anyBlinks ? BlinkPhase() : 0;
  const bool blinked = phase != picture.blinkPhase;
  picture.blinkPhase = phase;
  if (sameCells && !blinked && !pointerMoved) return changed_;
  std::array<bool, kTextCells> redo{};
  for (int i = 0; i < kTextCells; ++i) {
    redo[i] =
        !SameCell(cells[i], picture.cells[i]) ||
        (blinked && ((cells[i].attribute | picture.cells[i].attribute) & 0x80));
    // Copied after the comparison but before RenderText, which reads the snapshot and not the
    // screen.
    picture.cells[i] = cells[i];
  }
  // The pointer's masks can set the blink bit in a cell that has none of its own, so its cell is
  // redone at a blink too. A hidden pointer gives -1 and is skipped.
  for (const int cell : {PointerCell(before), PointerCell(pointer)})
    if (cell >= 0 && (pointerMoved || blinked)) redo[cell] = true;
  for (int row = 0; row < kTextRows; ++row) {
    const auto begin = redo.begin() + row * kTextColumns;
    const auto end = begin + kTextColumns;
    const auto first = std::find(begin, end, true);
    if (first == end) continue;
    // Finds the last marked cell by searching backwards; base() points one past it, hence the -1
    // below. Everything between first and last is redrawn: columns 3 and 7 of row 2 give cells 163
    // to 167, a rectangle at 27, 32 of 45 x 16 pixels.
    const auto last = std::find(std::make_reverse_iterator(end),
                                std::make_reverse_iterator(first), true);
    const int from = static_cast<int>(first - redo.begin());
    const int to = static_cast<int>(last.base() - redo.begin()) - 1;
    RenderText(picture, frame_, from, to);
    const int column = from - row * kTextColumns;
    AddJoined(changed_, {column * kCellWidth, row * kCellHeight,
                         (to - from + 1) * kCellWidth, kCellHeight});
  }
  return changed_;
}

namespace {
// What RenderDisplay last handed out; a reset starts it afresh.
std::optional<DisplayOutput> renderOutput;
}  // namespace

// The next render makes a fresh output: a reset that renders nothing (a
// test's, a fuzz target's) costs no picture.
void ResetDisplay() { renderOutput.reset(); }

bool RenderDisplay(Frame& frame, bool force) {
  // Covers a call that comes before the first ResetDisplay.
  if (!renderOutput) renderOutput.emplace();
  if (renderOutput->Update(force).empty()) return false;
  frame = renderOutput->Picture();
  return true;
}

std::int64_t NextDisplayChangeMicros() {
  // In the graphics mode, or without a blinking cell, time alone changes nothing on the screen.
  if (GraphicsModeOn() || !AnyCellBlinks(TextScreenCells()))
    return host::kNoDeadline;
  // The next multiple of the half period, strictly later than now: at 300000 it is 2 * 266667 =
  // 533334, just when BlinkPhase flips.
  return (host::NowMicros() / kBlinkHalfPeriodUs + 1) * kBlinkHalfPeriodUs;
}

}  // namespace pc
