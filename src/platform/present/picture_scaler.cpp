/*
 * Resizes a picture of 32-bit pixels, blending at most two frame pixels along each axis. Configure
 * turns the sizes into one tap per shown column and per shown row. Scale then walks the shown
 * rows, has Across stretch the frame rows it needs to the shown width, and mixes two of those
 * where the row tap asks for it. Reached goes the other way, from a block of frame pixels to the
 * shown pixels that read it. Configure has to come first, since the others read its tables. Across
 * writes to two slots shared by the whole object, so Scale calls on one scaler must not overlap.
 */
#include "platform/present/picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace host::present {
namespace {

// a and b mixed, b weighing `weight` 256ths.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight) {
  const auto w = static_cast<std::uint32_t>(weight);
  // Red and blue go through one multiplication, as the empty byte above each takes its product.
  // The weights add up to 256, so the largest sum is 0xFF00FF * 256 = 0xFF00FF00, which still fits
  // in 32 bits. The result is opaque whatever the alpha of a and b.
  const std::uint32_t redBlue =
      (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t green =
      (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | redBlue | green;
}

}  // namespace

std::vector<PictureScaler::Tap> PictureScaler::Taps(int frameLength,
                                                    int shownLength) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(shownLength, 0)));
  if (frameLength <= 0) return taps;
  // The whole-factor enlargement that reaches the shown length, and where
  // each shown pixel's centre falls on it.
  const int factor = std::max(1, (shownLength + frameLength - 1) / frameLength);
  // Frame 320, shown 800: factor is 3 and enlarged 960. Shown pixel 0 falls at 0.1, between
  // enlarged pixels 0 and 1, which both come from frame pixel 0, so nothing is blended. Shown
  // pixel 2 falls at 2.5, between enlarged 2 and 3, so it mixes frame pixels 0 and 1 with weight
  // 128. Only shown pixels that straddle a frame pixel's edge are blended.
  const int enlarged = frameLength * factor;
  for (int i = 0; i < shownLength; ++i) {
    const double at =
        (i + 0.5) * enlarged / static_cast<double>(shownLength) - 0.5;
    const double below = std::floor(at);
    const int left = std::clamp(static_cast<int>(below), 0, enlarged - 1);
    // With equal lengths the last shown pixel falls exactly on enlarged - 1, and its right
    // neighbour would be one past the end without the clamp.
    const int right = std::clamp(static_cast<int>(below) + 1, 0, enlarged - 1);
    Tap& tap = taps[static_cast<std::size_t>(i)];
    tap.first = left / factor;
    tap.second = right / factor;
    tap.weight = static_cast<int>(std::lround((at - below) * 256));
    // A tap of weight 0 reads one frame pixel only. Setting second to first keeps Reach from
    // counting a pixel that is never read.
    if (tap.first == tap.second || tap.weight == 0) {
      tap.second = tap.first;
      tap.weight = 0;
    } else if (tap.weight == 256) {
      // Rounding can lift a fraction just below 1 to 256, which means the right pixel alone.
      tap.first = tap.second;
      tap.weight = 0;
    }
  }
  return taps;
}

// Returns true when the tables were rebuilt and false when the sizes are the ones already set. The
// rows held in across_ are left alone here; Scale drops them.
bool PictureScaler::Configure(int frameWidth, int frameHeight, int shownWidth,
                              int shownHeight) {
  if (frameWidth == frameWidth_ && frameHeight == frameHeight_ &&
      shownWidth == ShownWidth() && shownHeight == ShownHeight())
    return false;
  frameWidth_ = frameWidth;
  frameHeight_ = frameHeight;
  columns_ = Taps(frameWidth, shownWidth);
  rows_ = Taps(frameHeight, shownHeight);
  return true;
}

// The frame range includes `last`, while shownEnd is one past the end. Taps never step backwards
// along the axis, so those that touch the range form one run and two searches find it. From 320 to
// 800, frame pixel 1 alone gives shownFirst 2 and shownEnd 5. When no tap touches the range, both
// results are the number of taps.
void PictureScaler::Reach(const std::vector<Tap>& taps, int first, int last,
                          int& shownFirst, int& shownEnd) {
  const auto reached = [&](const Tap& tap) {
    return tap.second >= first && tap.first <= last;
  };
  const auto begin = std::find_if(taps.begin(), taps.end(), reached);
  const auto end = std::find_if_not(begin, taps.end(), reached);
  shownFirst = static_cast<int>(begin - taps.begin());
  shownEnd = static_cast<int>(end - taps.begin());
}

PictureScaler::Area PictureScaler::Reached(int firstColumn, int firstRow,
                                           int lastColumn, int lastRow) const {
  Area area;
  Reach(columns_, firstColumn, lastColumn, area.left, area.right);
  Reach(rows_, firstRow, lastRow, area.top, area.bottom);
  return area;
}

// Gives frame row `frameRow` scaled across, from a slot when one already holds it for the same
// frame and columns. The pointer is good only until its slot is refilled. `keep` names a frame row
// whose slot must not be overwritten, or -1.
const std::uint32_t* PictureScaler::Across(const std::uint32_t* frame,
                                           int frameRow, int left, int right,
                                           int keep) const {
  int slot = 0;
  for (; slot < 2; ++slot)
    if (across_[slot].row == frameRow && across_[slot].frame == frame &&
        across_[slot].left == left && across_[slot].right == right)
      return across_[slot].pixels.data();
  slot = across_[0].row == keep ? 1 : 0;
  ScaledRow& row = across_[slot];
  row.frame = frame;
  row.row = frameRow;
  row.left = left;
  row.right = right;
  // The buffer spans the whole shown width so that it is indexed by shown column, but only left to
  // right - 1 is filled for this call.
  row.pixels.resize(static_cast<std::size_t>(ShownWidth()));
  const std::uint32_t* from =
      frame + static_cast<std::ptrdiff_t>(frameRow) * frameWidth_;
  for (int x = left; x < right; ++x) {
    const Tap& column = columns_[static_cast<std::size_t>(x)];
    std::uint32_t pixel = from[column.first];
    if (column.weight != 0)
      pixel = Mix(pixel, from[column.second], column.weight);
    row.pixels[static_cast<std::size_t>(x)] = pixel;
  }
  return row.pixels.data();
}

// The area is clipped to the shown picture first. The slots are emptied at each call because the
// frame's pixels may have changed behind the same pointer, which the lookup in Across could not
// notice.
void PictureScaler::Scale(const std::uint32_t* frame, std::uint32_t* shown,
                          int shownStride, const Area& area) const {
  const int width = ShownWidth();
  const int left = std::max(area.left, 0), right = std::min(area.right, width);
  const int top = std::max(area.top, 0);
  const int bottom = std::min(area.bottom, ShownHeight());
  if (left >= right) return;
  // Each frame row is scaled across once, and neighbouring shown rows
  // blend two of those.
  for (auto& row : across_) row.row = -1;
  for (int y = top; y < bottom; ++y) {
    const Tap& row = rows_[static_cast<std::size_t>(y)];
    std::uint32_t* out = shown + static_cast<std::ptrdiff_t>(y) * shownStride;
    const std::uint32_t* upper = Across(frame, row.first, left, right, -1);
    if (row.weight == 0) {
      std::memcpy(out + left, upper + left,
                  static_cast<std::size_t>(right - left) * sizeof(*out));
      continue;
    }
    // Naming the upper row as the one to keep sends the lower row to the other slot; otherwise it
    // could overwrite the pixels that `upper` points to.
    const std::uint32_t* lower =
        Across(frame, row.second, left, right, row.first);
    for (int x = left; x < right; ++x)
      out[x] = Mix(upper[x], lower[x], row.weight);
  }
}

}  // namespace host::present
