// Scales the machine's frame to the size it is shown at, sharp: as if
// enlarged by whole factors without filtering, then taken one mild linear
// step to the shown size (each shown pixel blends at most two neighbouring
// frame pixels in each direction). Rows can be redone alone, so that a
// blinking line or a moving pointer costs a band, not the whole picture.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

class PictureScaler {
 public:
  // Prepares for frames of frameWidth x frameHeight shown at shownWidth x
  // shownHeight. Returns true when that differs from the last call (every
  // shown row must then be redone).
  bool Configure(int frameWidth, int frameHeight, int shownWidth,
                 int shownHeight);

  int ShownWidth() const { return static_cast<int>(columns_.size()); }
  int ShownHeight() const { return static_cast<int>(rows_.size()); }

  // The shown rows [first, end) that frame rows firstFrameRow to
  // lastFrameRow (both included) reach.
  struct RowRange {
    int first = 0, end = 0;
  };
  RowRange RowsReachedBy(int firstFrameRow, int lastFrameRow) const;

  // Writes shown rows [firstRow, endRow) into `shown` (ShownWidth() pixels
  // a row) from `frame` (frameWidth pixels a row), both 0xAARRGGBB.
  void ScaleRows(const std::uint32_t* frame, std::uint32_t* shown, int firstRow,
                 int endRow) const;

 private:
  // One shown pixel's two frame sources along an axis and the weight of the
  // second, in 256ths (0: the first alone).
  struct Tap {
    int first = 0, second = 0;
    int weight = 0;
  };
  static std::vector<Tap> Taps(int frameLength, int shownLength);

  int frameWidth_ = 0, frameHeight_ = 0;
  std::vector<Tap> columns_, rows_;
};

}  // namespace pc
