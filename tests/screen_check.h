// Checks of the name keyboard, the high-score and the help screens: the
// shipped font in glyphTable, expected pictures drawn on a scratch page
// with the game's own drawing operations, and text looked up on the screen.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "platform/machine.h"
#include "support/picture.h"

namespace screencheck {

// Pages that the screens under test never use.
constexpr int kComparePage = 2;
constexpr int kScratchPage = 3;

// glyphTable as LoadFont leaves it after reading the shipped font.
inline void LoadShippedFont() {
  std::ifstream in(std::string(MORLEX_SOURCE_DIR) + "/data/MORLEX.FNT",
                   std::ios::binary);
  const std::string font{std::istreambuf_iterator<char>(in),
                         std::istreambuf_iterator<char>()};
  ASSERT_GE(font.size(), 127u * 30u);
  for (int code = 1; code <= 127; ++code)
    for (int i = 0; i < 30; ++i)
      glyphTable[code][i % 5 + 1][i / 5 + 1] =
          font[(code - 1) * 30 + i] == '1' ? 1 : 0;
}

// `start` with `draw` run over it on the scratch page; the active page is
// put back afterwards.
inline support::Picture Drawn(const support::Picture& start,
                              const std::function<void()>& draw) {
  const int active = pc::ActivePage();
  std::copy(start.begin(), start.end(), pc::PagePixels(kScratchPage));
  pc::SelectPages(kScratchPage, pc::VisiblePage());
  draw();
  support::Picture picture = support::PageCopy(kScratchPage);
  pc::SelectPages(active, pc::VisiblePage());
  return picture;
}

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
