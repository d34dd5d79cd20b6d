// Checks of the name keyboard, the high-score and the help screens:
// pictures compared in a region, and text looked up on the screen.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "app/globals.h"
#include "game_support.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "platform/machine.h"
#include "support/picture.h"

namespace screencheck {

// A page that the screens under test never use.
constexpr int kComparePage = 2;

using game::Drawn;
using game::LoadShippedFont;

// `actual` equals `expected` within (x1, y1)-(x2, y2), compared through
// the support library so that a mismatch leaves a PNG.
inline ::testing::AssertionResult RegionMatches(
    const support::Picture& actual, const support::Picture& expected, int x1,
    int y1, int x2, int y2) {
  support::Picture composite = actual;
  for (int y = std::max(y1, 0); y <= std::min(y2, pc::kScreenHeight - 1); ++y)
    for (int x = std::max(x1, 0); x <= std::min(x2, pc::kScreenWidth - 1); ++x)
      composite[y * pc::kScreenWidth + x] = expected[y * pc::kScreenWidth + x];
  std::copy(actual.begin(), actual.end(), pc::PagePixels(kComparePage));
  return support::PageMatches(kComparePage, composite);
}

inline ::testing::AssertionResult PictureMatches(
    const support::Picture& actual, const support::Picture& expected) {
  return RegionMatches(actual, expected, 0, 0, pc::kScreenWidth - 1,
                       pc::kScreenHeight - 1);
}

// The cells of `text` at (x, y), the gaps between them included, show its
// glyph pixels in `colour` on `background`.
inline ::testing::AssertionResult ShowsText(const support::Picture& actual,
                                            int x, int y, std::string_view text,
                                            int colour, int background) {
  const int right = x + 6 * static_cast<int>(text.size()) - 2;
  const support::Picture expected = Drawn(actual, [&] {
    FillBox(x, y, right, y + 5, background);
    DrawText(x, y, text, colour);
  });
  return RegionMatches(actual, expected, x, y, right, y + 5);
}

}  // namespace screencheck
