// Any bytes as the font file: loaded as the start-up loads it, then every
// character drawn small and big. An empty file ends the program after a
// key and leaves no file behind.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_machine.h"

namespace {

// Every glyph pixel is a digit's value; left out of the coverage and the
// sanitizers, as the page's check is, and never inlined into the
// instrumented caller, which would trace its comparisons after all.
__attribute__((no_sanitize("coverage", "address", "undefined"), noinline)) bool
GlyphsAreDigits() {
  const std::int16_t* pixels = &glyphTable[0][0][0];
  for (std::size_t i = 0; i < sizeof glyphTable / sizeof *pixels; ++i)
    if (pixels[i] < 0 || pixels[i] > 9) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::FreshMachine();
  fuzz::LetPausesPassAtOnce();
  fuzz::WriteDriveFile("MORLEX.FNT", data, size);
  dataPath = "C:\\";
  bool loaded = false;
  fuzz::RunScripted("key A\n", [&loaded] {
    LoadFont();
    loaded = true;
  });
  if (!loaded) {
    if (size != 0 || pc::memory_drive::Exists("MORLEX.FNT")) std::abort();
    return 0;
  }
  if (!GlyphsAreDigits()) std::abort();

  pc::SetGraphicsMode();
  SetPages(0, 0);
  std::string every;
  for (int code = 1; code < 128; ++code) every += static_cast<char>(code);
  for (int row = 0; row < 3; ++row)
    DrawText(0, 8 * static_cast<float>(row), every.substr(row * 50, 50), 15);
  DrawBigText(0, 40, 5, every.substr(0, 10), 7);
  DrawBigText(-3.5f, 190, 3, every.substr(100), 9);
  if (!fuzz::PageHoldsOnlyColours()) std::abort();
  return 0;
}
