#include "gfx/font.h"

#include <string>

#include "app/delay.h"
#include "app/game_files.h"
#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/text_screen.h"
#include "platform/machine.h"

namespace {

constexpr int kGlyphCount = 127;
constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 6;
constexpr int kRecordBytes = kGlyphColumns * kGlyphRows;

void WaitForAnyKey() {
  while (ReadKey().empty()) {
  }
}

// A font that exists but cannot be read is left where it is.
[[noreturn]] void EndUnreadable() {
  PrintLine(std::string(" Fatal Error: Couldn't read file ") + kFontFile);
  WaitForAnyKey();
  pc::EndProgram();
}

int DigitValue(char c) { return c >= '0' && c <= '9' ? c - '0' : 0; }

}  // namespace

void LoadFont() {
  const std::string path = dataPath + kFontFile;
  const int file = pc::OpenFile(path, pc::FileMode::Random);
  if (file == 0) EndUnreadable();
  const std::int64_t length = pc::FileLength(file);
  if (length < 0) {
    pc::CloseFile(file);
    EndUnreadable();
  }
  if (length == 0) {
    PrintLine(std::string(" Fatal Error: Couldn't find file ") + kFontFile);
    WaitForAnyKey();
    pc::CloseFile(file);
    // Opening made the file; a missing font leaves nothing behind.
    pc::DeleteFile(path);
    pc::EndProgram();
  }
  PrintText(" Loading Font...");
  for (int code = 1; code <= kGlyphCount; ++code) {
    char record[kRecordBytes] = {};
    // Records past the end of a short file read as zero bytes: blank.
    pc::ReadFileAt(file, std::int64_t{kRecordBytes} * (code - 1), record,
                   kRecordBytes);
    for (int i = 0; i < kRecordBytes; ++i) {
      const int col = i % kGlyphColumns + 1;
      const int row = i / kGlyphColumns + 1;
      glyphTable[code][col][row] =
          static_cast<std::int16_t>(DigitValue(record[i]));
    }
  }
  pc::CloseFile(file);
  PrintLine("[OK]");
  Delay(0.5);
}

void DrawText(float x, float y, std::string_view text, float colour) {
  for (std::size_t i = 1; i <= text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i - 1]);
    if (code >= 128) continue;
    const float cellX = x + static_cast<float>(6 * (i - 1));
    for (int col = 1; col <= kGlyphColumns; ++col) {
      for (int row = 1; row <= kGlyphRows; ++row) {
        if (glyphTable[code][col][row] != 1) continue;
        SetPixel(cellX + static_cast<float>(col - 1),
                 y + static_cast<float>(row - 1), colour);
      }
    }
  }
}

// Each glyph pixel is a box one pixel larger than the pitch, so neighbours
// overlap by a pixel and the drawing order decides which edge shows.
void DrawBigText(float x, float y, float scale, std::string_view text,
                 float fill) {
  for (std::size_t i = 1; i <= text.size(); ++i) {
    const auto code = static_cast<unsigned char>(text[i - 1]);
    if (code >= 128) continue;
    const auto position = static_cast<float>(i);
    for (int col = 1; col <= kGlyphColumns; ++col) {
      for (int row = 1; row <= kGlyphRows; ++row) {
        if (glyphTable[code][col][row] != 1) continue;
        const float x1 = scale * static_cast<float>(col) + x +
                         (scale * position * 6 - scale * 7);
        const float y1 = y + scale * static_cast<float>(row - 1);
        DrawRaisedBox(x1, y1, x1 + scale, y1 + scale, fill);
      }
    }
  }
}
