// Checks of the name keyboard, the high-score and the help screens: text
// looked up on the screen.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "app/globals.h"
#include "game_support.h"
#include "platform/machine.h"
#include "support/picture.h"

namespace screencheck {

using game::LoadShippedFont;

// The cells of `text` at (x, y), the gaps between them included, show the
// shipped font's set pixels in `colour` and every other pixel in
// `background`. The glyphs come from the font file as the test loads it.
inline ::testing::AssertionResult ShowsText(const support::Picture& actual,
                                            int x, int y, std::string_view text,
                                            int colour, int background) {
  support::Picture expected = actual;
  const int n = static_cast<int>(text.size());
  for (int i = 0; i < n; ++i) {
    const auto code = static_cast<unsigned char>(text[i]);
    const int columns = i + 1 < n ? 6 : 5;
    for (int col = 0; col < columns; ++col)
      for (int row = 0; row < 6; ++row) {
        const int px = x + 6 * i + col, py = y + row;
        if (px < 0 || px >= pc::kScreenWidth || py < 0 ||
            py >= pc::kScreenHeight)
          continue;
        const bool set =
            code < 128 && col < 5 && glyphTable[code][col + 1][row + 1] == 1;
        expected[py * pc::kScreenWidth + px] =
            static_cast<std::uint8_t>(set ? colour : background);
      }
  }
  return support::PictureMatches(actual, expected);
}

}  // namespace screencheck
