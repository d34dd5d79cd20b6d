// The font's readable source (data/font/glyphs.txt) turned into the bytes
// of MORLEX.FNT. Shared by tools/make_font and the test that checks the
// shipped file against its source.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Source lines: ';' starts a comment line; a line beginning with a decimal
// code 1..127 (and any name after it) starts a glyph, followed by six rows
// of five '#' (set) or '.' (clear). Blank lines are ignored.
inline constexpr int kFontRecords = 127;
inline constexpr int kFontRecordBytes = 30;

// Fills `font` with 127 records of '0'/'1' (codes without a glyph blank)
// and returns ""; or returns a message naming the bad line.
inline std::string ConvertGlyphArt(std::string_view art, std::string& font) {
  constexpr int kColumns = 5;
  constexpr int kRows = kFontRecordBytes / kColumns;
  font.assign(std::size_t{kFontRecords} * kFontRecordBytes, '0');
  std::string defined(kFontRecords + 1, '\0');
  int code = 0;
  int rowsRead = kRows;
  int lineNumber = 0;
  auto fail = [&](const std::string& why) {
    return "line " + std::to_string(lineNumber) + ": " + why;
  };
  while (!art.empty()) {
    const std::size_t end = art.find('\n');
    std::string_view line = art.substr(0, end);
    art = end == std::string_view::npos ? std::string_view{}
                                        : art.substr(end + 1);
    ++lineNumber;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
      line.remove_suffix(1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() >= '0' && line.front() <= '9') {
      if (rowsRead != kRows) return fail("the glyph before has too few rows");
      std::size_t digits = 0;
      code = 0;
      while (digits < line.size() && line[digits] >= '0' &&
             line[digits] <= '9' && code <= kFontRecords)
        code = code * 10 + (line[digits++] - '0');
      if (code < 1 || code > kFontRecords)
        return fail("character code outside 1..127");
      if (defined[code]) return fail("character code given twice");
      defined[code] = 1;
      rowsRead = 0;
      continue;
    }
    if (rowsRead == kRows) return fail("pixel row outside a glyph");
    if (line.size() != kColumns ||
        line.find_first_not_of("#.") != std::string_view::npos)
      return fail("a row is five '#' or '.' characters");
    const std::size_t at =
        std::size_t(code - 1) * kFontRecordBytes + rowsRead * kColumns;
    for (int col = 0; col < kColumns; ++col)
      font[at + col] = line[col] == '#' ? '1' : '0';
    ++rowsRead;
  }
  if (rowsRead != kRows) return fail("the last glyph has too few rows");
  return "";
}
