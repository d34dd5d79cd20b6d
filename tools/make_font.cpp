// make_font GLYPHS.TXT MORLEX.FNT: writes the font file from its glyph art.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "gfx/glyph_art.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_font GLYPHS.TXT MORLEX.FNT\n";
    return 2;
  }
  // Binary mode on both files keeps line ends and font bytes from being translated on platforms
  // that do so.
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "make_font: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string art((std::istreambuf_iterator<char>(in)),
                        std::istreambuf_iterator<char>());
  std::string font;
  // The conversion comes before the output is opened, so faulty art leaves an existing font file
  // as it was.
  const std::string error = ConvertGlyphArt(art, font);
  if (!error.empty()) {
    std::cerr << argv[1] << ": " << error << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(font.data(), static_cast<std::streamsize>(font.size()));
  // Closing flushes the buffer, so the test below also catches a write that fails late.
  out.close();
  if (!out) {
    std::cerr << "make_font: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
