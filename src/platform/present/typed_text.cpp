/*
 * Turns UTF-8 text into code page 437 codes in two steps: NextCharacter decodes one character and
 * moves the caller's pointer past it, and Cp437Code looks that character up. The caller has to
 * test for the end of the text before each call, because NextCharacter steps over a terminating
 * zero like any other byte.
 */
#include "platform/present/typed_text.h"

#include <algorithm>
#include <iterator>

namespace host::present {
namespace {

// The typed characters beyond ASCII that code page 437 has.
struct Cp437Character {
  char32_t unicode;
  unsigned char code;
};
constexpr Cp437Character kCp437Characters[] = {
    {U'Ç', 0x80}, {U'ü', 0x81}, {U'é', 0x82}, {U'â', 0x83}, {U'ä', 0x84},
    {U'à', 0x85}, {U'å', 0x86}, {U'ç', 0x87}, {U'ê', 0x88}, {U'ë', 0x89},
    {U'è', 0x8A}, {U'ï', 0x8B}, {U'î', 0x8C}, {U'ì', 0x8D}, {U'Ä', 0x8E},
    {U'Å', 0x8F}, {U'É', 0x90}, {U'æ', 0x91}, {U'Æ', 0x92}, {U'ô', 0x93},
    {U'ö', 0x94}, {U'ò', 0x95}, {U'û', 0x96}, {U'ù', 0x97}, {U'ÿ', 0x98},
    {U'Ö', 0x99}, {U'Ü', 0x9A}, {U'¢', 0x9B}, {U'£', 0x9C}, {U'¥', 0x9D},
    {U'á', 0xA0}, {U'í', 0xA1}, {U'ó', 0xA2}, {U'ú', 0xA3}, {U'ñ', 0xA4},
    {U'Ñ', 0xA5}, {U'ª', 0xA6}, {U'º', 0xA7}, {U'¿', 0xA8}, {U'¬', 0xAA},
    {U'½', 0xAB}, {U'¼', 0xAC}, {U'¡', 0xAD}, {U'«', 0xAE}, {U'»', 0xAF},
    {U'ß', 0xE1}, {U'µ', 0xE6}, {U'±', 0xF1}, {U'÷', 0xF6}, {U'°', 0xF8},
    {U'·', 0xFA}, {U'²', 0xFD},
};

}  // namespace

char32_t NextCharacter(const char*& text) {
  const auto lead = static_cast<unsigned char>(*text++);
  if (lead < 0x80) return lead;
  // The lead byte tells how many bytes follow; 0x80 to 0xBF cannot lead and gives U+FFFD.
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (more < 0) return U'\uFFFD';
  // The mask keeps the lead byte's payload. For "é", bytes C3 A9, one byte follows: 0xC3 & 0x1F is
  // 3, and 3 << 6 | 0x29 is 0xE9.
  char32_t character = lead & (0x3F >> more);
  for (; more > 0; --more) {
    const auto next = static_cast<unsigned char>(*text);
    // The unexpected byte is not consumed, so the next call starts with it and a sequence cut
    // short by the terminator does not run past it.
    if ((next & 0xC0) != 0x80) return U'\uFFFD';
    character = character << 6 | (next & 0x3F);
    ++text;
  }
  return character;
}

// Gives -1 for what has no entry, which includes control characters, 0x7F and the U+FFFD of a
// failed decode.
int Cp437Code(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return static_cast<int>(character);
  const Cp437Character* cp437 = std::find_if(
      std::begin(kCp437Characters), std::end(kCp437Characters),
      [character](const Cp437Character& c) { return c.unicode == character; });
  return cp437 == std::end(kCp437Characters) ? -1 : cp437->code;
}

}  // namespace host::present
