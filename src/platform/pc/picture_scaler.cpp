/*
 * Scales a frame by two tables that Configure builds, one for columns and one for rows. Each entry
 * names the one or two frame pixels behind a shown pixel and the share of the second. ScaleRows
 * applies both tables to a band of rows, and RowsReachedBy tells which band a change in the frame
 * affects. Configure must run first, as the tables also define the shown size.
 */
#include "platform/pc/picture_scaler.h"

#include <algorithm>
#include <cmath>

namespace pc {
namespace {

// a and b mixed, b weighing `weight` 256ths.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int weight) {
  const auto w = static_cast<std::uint32_t>(weight);
  // Red and blue share one multiplication. The weights add up to 256, so blue stays below bit 16
  // and red within 32 bits, and neither spills into the other. Weight 0 gives a and weight 256
  // gives b, both made opaque.
  const std::uint32_t redBlue =
      (((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t green =
      (((a & 0x00FF00u) * (256 - w) + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | redBlue | green;
}

}  // namespace

// Frame length 2 shown at 3 uses factor 2 and an enlarged length of 4. The centres fall at about
// 0.17, 1.5 and 2.83, so the outer pixels take frame pixels 0 and 1 alone and the middle one mixes
// them at weight 128.
std::vector<PictureScaler::Tap> PictureScaler::Taps(int frameLength,
                                                    int shownLength) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(shownLength, 0)));
  if (frameLength <= 0) return taps;
  // The whole-factor enlargement that reaches the shown length, and where
  // each shown pixel's centre falls on it.
  const int factor = std::max(1, (shownLength + frameLength - 1) / frameLength);
  const int enlarged = frameLength * factor;
  for (int i = 0; i < shownLength; ++i) {
    const double at =
        (i + 0.5) * enlarged / static_cast<double>(shownLength) - 0.5;
    const double below = std::floor(at);
    // At the edges a centre can have a neighbour outside the enlarged picture; clamping repeats
    // the edge pixel.
    const int left = std::clamp(static_cast<int>(below), 0, enlarged - 1);
    const int right = std::clamp(static_cast<int>(below) + 1, 0, enlarged - 1);
    Tap& tap = taps[static_cast<std::size_t>(i)];
    tap.first = left / factor;
    tap.second = right / factor;
    tap.weight = static_cast<int>(std::lround((at - below) * 256));
    // Both neighbours often lie within the same enlarged frame pixel. Weight 0 then lets ScaleRows
    // skip the mixing, which keeps the insides of pixels sharp.
    if (tap.first == tap.second || tap.weight == 0) {
      tap.second = tap.first;
      tap.weight = 0;
    } else if (tap.weight == 256) {
      // Rounding can lift the share to a full 256, which means the second pixel alone.
      tap.first = tap.second;
      tap.weight = 0;
    }
  }
  return taps;
}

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

// Tap positions never decrease along the axis, so the reached rows form one unbroken run. When no
// row is reached, first and end are equal and the range is empty.
PictureScaler::RowRange PictureScaler::RowsReachedBy(int firstFrameRow,
                                                     int lastFrameRow) const {
  const auto reached = [&](const Tap& tap) {
    return tap.second >= firstFrameRow && tap.first <= lastFrameRow;
  };
  const auto first = std::find_if(rows_.begin(), rows_.end(), reached);
  const auto end = std::find_if_not(first, rows_.end(), reached);
  return {static_cast<int>(first - rows_.begin()),
          static_cast<int>(end - rows_.begin())};
}

void PictureScaler::ScaleRows(const std::uint32_t* frame, std::uint32_t* shown,
                              int firstRow, int endRow) const {
  const int width = ShownWidth();
  // Rows outside the shown picture are cut off, so a caller may pass a band that sticks out.
  firstRow = std::max(firstRow, 0);
  endRow = std::min(endRow, ShownHeight());
  for (int y = firstRow; y < endRow; ++y) {
    const Tap& row = rows_[static_cast<std::size_t>(y)];
    const std::uint32_t* upper =
        frame + static_cast<std::ptrdiff_t>(row.first) * frameWidth_;
    const std::uint32_t* lower =
        frame + static_cast<std::ptrdiff_t>(row.second) * frameWidth_;
    std::uint32_t* out = shown + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const Tap& column = columns_[static_cast<std::size_t>(x)];
      std::uint32_t pixel = upper[column.first];
      if (column.weight != 0)
        pixel = Mix(pixel, upper[column.second], column.weight);
      // The lower row is mixed across with the same column weights before the two rows are mixed;
      // at weight 0 it is not read at all.
      if (row.weight != 0) {
        std::uint32_t below = lower[column.first];
        if (column.weight != 0)
          below = Mix(below, lower[column.second], column.weight);
        pixel = Mix(pixel, below, row.weight);
      }
      out[x] = pixel;
    }
  }
}

}  // namespace pc
