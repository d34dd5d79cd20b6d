// Turns Linux console fonts (PSF 1 or 2, uncompressed, 8 pixels wide, with
// a Unicode table) into a C++ table of the 256 code page 437 glyphs. Each
// character comes from the first font that has it; a font twice as tall as
// the table gives its glyph with each pair of rows merged. See
// tools/make_fonts.sh for the fonts used.
//
//   convert_psf_font kTextFont8x16 16 FullGreek-VGA16.psf Uni2-VGA16.psf
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

// The Unicode character that each code page 437 byte shows.
constexpr char32_t kCp437[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8,
    0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4,
    0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192,
    0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C,
    0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035,
    0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E,
    0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050,
    0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059,
    0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062,
    0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5,
    0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF,
    0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED,
    0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC,
    0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D,
    0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C,
    0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1,
    0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265,
    0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Look-alikes for characters a font may file under another code point.
const std::multimap<char32_t, char32_t> kAlternatives = {
    {0x00DF, 0x03B2}, {0x00B5, 0x03BC}, {0x03B5, 0x2208}, {0x2219, 0x00B7},
    {0x00A0, 0x0020}, {0x03A9, 0x2126}, {0x2022, 0x25CF}, {0x25AC, 0x2582},
    {0x25BA, 0x25B6}, {0x25C4, 0x25C0},
};

// The parsers fill in the sizes, the bitmaps and glyphOf. main sets name once the font has passed
// its checks, and GlyphRows hands it back to credit the glyph's source.
struct Font {
  std::string name;
  int height = 0, width = 0, glyphBytes = 0;
  std::vector<std::uint8_t> glyphs;  // glyphCount * glyphBytes
  // Maps a character to its glyph index. Several characters may share one glyph; a character
  // listed twice keeps its first glyph, since emplace leaves an existing entry alone.
  std::map<char32_t, int> glyphOf;
};

// Reads little-endian whatever the host's byte order. There is no bounds check, so the caller must
// know that at + 3 lies inside b. The top byte is widened to unsigned first, because 0x80 or more
// shifted by 24 would not fit an int.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
         static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A 4-byte header (two magic bytes, mode, height) comes before the bitmaps, and the character
// table follows them. With 256 glyphs of 16 rows the table starts at 4 + 256 * 16 = 4100.
bool ParsePsf1(const std::vector<std::uint8_t>& b, Font& font) {
  if (b.size() < 4 || b[0] != 0x36 || b[1] != 0x04) return false;
  int count = (b[2] & 0x01) ? 512 : 256;
  font.height = b[3];
  font.width = 8;
  font.glyphBytes = font.height;
  std::size_t tableAt = 4 + static_cast<std::size_t>(count) * font.glyphBytes;
  // Either mode bit announces a character table; without one nothing tells which character a glyph
  // shows. The size test must come before the assign below, whose range ends at tableAt.
  if (b.size() < tableAt || !(b[2] & 0x06)) return false;
  font.glyphs.assign(b.begin() + 4, b.begin() + tableAt);
  int glyph = 0;
  bool inSequence = false;
  // The table holds one list of 16-bit little-endian codes per glyph, in glyph order, so counting
  // the 0xFFFF terminators tells which glyph a code belongs to. A table that ends early leaves the
  // later glyphs without characters.
  for (std::size_t i = tableAt; i + 1 < b.size() && glyph < count; i += 2) {
    char32_t code = b[i] | b[i + 1] << 8;
    if (code == 0xFFFF) {
      ++glyph;
      inSequence = false;
    } else if (code == 0xFFFE) {
      // Codes from here to the terminator form multi-character sequences, so they must not be
      // entered as single characters.
      inSequence = true;
    } else if (!inSequence) {
      font.glyphOf.emplace(code, glyph);
    }
  }
  return true;
}

// The 32-byte minimum covers the last header field read, the width at bytes 28 to 31. A refusal
// after the magic number leaves sizes set in font, but main then tries ParsePsf1, whose magic
// differs, and drops the font.
bool ParsePsf2(const std::vector<std::uint8_t>& b, Font& font) {
  if (b.size() < 32 || Le32(b, 0) != 0x864AB572) return false;
  std::uint32_t headerSize = Le32(b, 8), flags = Le32(b, 12);
  std::uint32_t count = Le32(b, 16), glyphBytes = Le32(b, 20);
  font.height = static_cast<int>(Le32(b, 24));
  font.width = static_cast<int>(Le32(b, 28));
  font.glyphBytes = static_cast<int>(glyphBytes);
  // The bitmaps start where the header says it ends, which need not be byte 32.
  std::size_t tableAt =
      headerSize + static_cast<std::size_t>(count) * glyphBytes;
  if (b.size() < tableAt || !(flags & 1)) return false;
  font.glyphs.assign(b.begin() + headerSize, b.begin() + tableAt);
  std::uint32_t glyph = 0;
  bool inSequence = false;
  for (std::size_t i = tableAt; i < b.size() && glyph < count;) {
    std::uint8_t lead = b[i];
    // The bytes 0xFF and 0xFE do not occur in UTF-8, so they can serve as markers. They have to be
    // tested before the decoding below, which would take them for the start of a four-byte
    // character.
    if (lead == 0xFF) {
      ++glyph;
      inSequence = false;
      ++i;
      continue;
    }
    if (lead == 0xFE) {
      inSequence = true;
      ++i;
      continue;
    }
    // The lead byte gives the number of continuation bytes, and the mask keeps its own payload
    // bits. For E2 94 82, extra is 2 and the mask 0x0F, so code goes from 0x2 to 0x94 to 0x2502.
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < b.size(); ++k)
      code = code << 6 | (b[i + k] & 0x3F);
    i += 1 + extra;
    if (!inSequence) font.glyphOf.emplace(code, static_cast<int>(glyph));
  }
  return true;
}

// Returns the glyph index, or -1 when the font has neither the character nor a look-alike. An
// exact match wins over the look-alikes.
int FindGlyph(const Font& font, char32_t code) {
  if (auto found = font.glyphOf.find(code); found != font.glyphOf.end())
    return found->second;
  auto [from, to] = kAlternatives.equal_range(code);
  for (auto it = from; it != to; ++it)
    if (auto found = font.glyphOf.find(it->second); found != font.glyphOf.end())
      return found->second;
  return -1;
}

// A file that cannot be opened gives an empty vector. Both parsers refuse that for its size, so
// main reports it as not being a PSF font.
std::vector<std::uint8_t> ReadFile(const char* path) {
  std::vector<std::uint8_t> bytes;
  if (std::FILE* file = std::fopen(path, "rb")) {
    std::uint8_t chunk[4096];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0)
      bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(file);
  }
  return bytes;
}

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole path.
// The name is cut at its first dot, not its last.
std::string BaseName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  return name.substr(0, name.find('.'));
}

// The glyph rows of `code` at the table's height, or false.
bool GlyphRows(const std::vector<Font>& fonts, char32_t code, int height,
               std::vector<unsigned>& rows, std::string& from) {
  // Each font is asked for the exact character and its look-alikes before the next font is tried,
  // so a look-alike in an earlier font beats an exact match in a later one. The order on the
  // command line therefore matters.
  for (const Font& font : fonts) {
    int glyph = FindGlyph(font, code);
    if (glyph < 0) continue;
    const std::uint8_t* bits =
        &font.glyphs[static_cast<std::size_t>(glyph) * font.glyphBytes];
    // main lets through only fonts of height or 2 * height rows, so merge is 1 or 2. For a 16-row
    // font and an 8-row table, rows 0 and 1 go to row 0 and rows 14 and 15 to row 7; a pixel set
    // in either row stays set.
    int merge = font.height / height;
    rows.assign(height, 0);
    for (int row = 0; row < font.height; ++row) rows[row / merge] |= bits[row];
    from = font.name;
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: convert_psf_font TABLE_NAME HEIGHT FONT.psf...\n";
    return 2;
  }
  // Text that is not a number gives 0. The height test in the font loop refuses that, and the loop
  // runs at least once because argc is 4 or more, so GlyphRows does not divide by zero.
  int height = std::atoi(argv[2]);
  std::vector<Font> fonts;
  for (int i = 3; i < argc; ++i) {
    std::vector<std::uint8_t> bytes = ReadFile(argv[i]);
    Font font;
    if (!ParsePsf2(bytes, font) && !ParsePsf1(bytes, font)) {
      std::cerr << argv[i] << ": not a PSF font with a Unicode table\n";
      return 1;
    }
    if (font.width != 8 || height <= 0 ||
        (font.height != height && font.height != 2 * height)) {
      std::cerr << argv[i] << ": not 8 pixels wide and " << height << " or "
                << 2 * height << " rows\n";
      return 1;
    }
    font.name = BaseName(argv[i]);
    fonts.push_back(std::move(font));
  }
  std::map<std::string, int> used;
  std::vector<std::vector<unsigned>> table(256);
  int missing = 0;
  for (int c = 0; c < 256; ++c) {
    std::string from;
    // Code 0 is left blank without a search and does not count as missing.
    if (c == 0 || !GlyphRows(fonts, kCp437[c], height, table[c], from)) {
      if (c != 0) {
        std::cerr << "no glyph for code " << c << ", left blank\n";
        ++missing;
      }
      table[c].assign(height, 0);
    } else {
      ++used[from];
    }
  }
  std::cout << "// Generated by tools/make_fonts.sh (tools/convert_psf_font) "
               "from the console\n// fonts";
  for (const auto& [name, count] : used)
    std::cout << " " << name << " (" << count << " glyphs)";
  std::cout << "\n// of the Debian package console-setup-linux, whose console "
               "fonts are public\n// domain. Code page 437 order; bit 7 is "
               "the leftmost pixel.\n"
            << "#include \"platform/devices/fonts.h\"\n\nnamespace pc {\n\n"
            << "const std::uint8_t " << argv[1] << "[256][" << height
            << "] = {\n";
  for (int c = 0; c < 256; ++c) {
    std::cout << "    {";
    for (int row = 0; row < height; ++row) {
      char hex[8];
      // A row is an OR of bytes, so it is at most 0xFF and prints as four characters, which fit in
      // hex with the terminator.
      std::snprintf(hex, sizeof hex, "0x%02X", table[c][row]);
      std::cout << (row ? ", " : "") << hex;
    }
    std::cout << "},\n";
  }
  std::cout << "};\n\n}  // namespace pc\n";
  // Status 3 means that the whole table was written but has blank glyphs; bad fonts end with 1
  // before anything reaches standard output.
  return missing == 0 ? 0 : 3;
}
