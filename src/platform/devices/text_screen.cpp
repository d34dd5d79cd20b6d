// The BIOS teletype output: an 80 x 25 character screen with a cursor and
// a current attribute; in the graphics mode the same output goes to the
// active page through the 8 x 8 font.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "platform/devices/devices.h"
#include "platform/devices/fonts.h"
#include "platform/devices/internal.h"

namespace pc {
namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr int kGraphicsColumns = kScreenWidth / 8;
constexpr int kGraphicsRows = kScreenHeight / 8;
constexpr std::uint8_t kGraphicsTextColour = 15;

std::array<std::array<TextCell, kTextColumns>, kTextRows> cells;
int cursorRow = 0;
int cursorColumn = 0;
std::uint8_t attribute = 0x07;

// The graphics-mode cursor; it starts top-left when the mode comes on.
bool graphicsCursorValid = false;
int graphicsRow = 0;
int graphicsColumn = 0;
std::string graphicsText;

void ScrollTextUp() {
  std::move(cells.begin() + 1, cells.end(), cells.begin());
  cells.back().fill(TextCell{kBlank, attribute});
}

void ScrollActivePageUp() {
  std::uint8_t* page = PagePixels(ActivePage());
  constexpr int kRowBytes = kScreenWidth * 8;
  std::memmove(page, page + kRowBytes,
               kScreenWidth * kScreenHeight - kRowBytes);
  std::memset(page + kScreenWidth * kScreenHeight - kRowBytes, 0, kRowBytes);
}

void EnsureGraphicsCursor() {
  if (graphicsCursorValid) return;
  graphicsCursorValid = true;
  graphicsRow = 0;
  graphicsColumn = 0;
}

// The BIOS writes the whole character cell: set bits in the text colour,
// the rest in colour 0.
void DrawGraphicsCharacter(std::uint8_t character) {
  std::uint8_t* page = PagePixels(ActivePage());
  const std::uint8_t* glyph = kGraphicsFont8x8[character];
  for (int row = 0; row < 8; ++row) {
    std::uint8_t* pixel =
        page + (graphicsRow * 8 + row) * kScreenWidth + graphicsColumn * 8;
    for (int column = 0; column < 8; ++column)
      pixel[column] = (glyph[row] & (0x80 >> column)) ? kGraphicsTextColour : 0;
  }
}

void GraphicsNewLine() {
  graphicsColumn = 0;
  if (++graphicsRow == kGraphicsRows) {
    ScrollActivePageUp();
    graphicsRow = kGraphicsRows - 1;
  }
}

void TextNewLine() {
  cursorColumn = 0;
  if (++cursorRow == kTextRows) {
    ScrollTextUp();
    cursorRow = kTextRows - 1;
  }
}

}  // namespace

void ResetTextScreen() {
  attribute = 0x07;
  for (auto& row : cells) row.fill(TextCell{kBlank, attribute});
  cursorRow = 0;
  cursorColumn = 0;
  graphicsCursorValid = false;
  graphicsText.clear();
}

void SetTextColour(int foreground, int background) {
  attribute = static_cast<std::uint8_t>((foreground & 0x0F) |
                                        ((background & 0x07) << 4) |
                                        ((foreground & 0x10) ? 0x80 : 0));
}

void ClearScreen() {
  for (auto& row : cells) row.fill(TextCell{kBlank, attribute});
  cursorRow = 0;
  cursorColumn = 0;
}

// A line that fills the last column wraps only when the next character
// comes, so that a full line followed by NewLine leaves no empty line.
void WriteText(std::string_view cp437) {
  if (GraphicsModeOn()) {
    EnsureGraphicsCursor();
    graphicsText += cp437;
    for (char c : cp437) {
      if (graphicsColumn == kGraphicsColumns) GraphicsNewLine();
      DrawGraphicsCharacter(static_cast<std::uint8_t>(c));
      ++graphicsColumn;
    }
    return;
  }
  for (char c : cp437) {
    if (cursorColumn == kTextColumns) TextNewLine();
    cells[cursorRow][cursorColumn] = {static_cast<std::uint8_t>(c), attribute};
    ++cursorColumn;
  }
}

void NewLine() {
  if (GraphicsModeOn()) {
    EnsureGraphicsCursor();
    graphicsText += '\n';
    GraphicsNewLine();
  } else {
    TextNewLine();
  }
}

const TextCell* TextScreenCells() { return cells[0].data(); }

const std::string& TextWrittenInGraphicsMode() { return graphicsText; }

TextCell ReadTextCell(int row, int column) {
  if (row < 0 || row >= kTextRows || column < 0 || column >= kTextColumns)
    return {};
  return cells[row][column];
}

}  // namespace pc
