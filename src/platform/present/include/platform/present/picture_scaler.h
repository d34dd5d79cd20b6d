// Scales the machine's frame to the size it is shown at, sharp: as if
// enlarged by whole factors without filtering, then taken one mild linear
// step to the shown size (each shown pixel blends at most two neighbouring
// frame pixels in each direction). Parts can be redone alone, so that a
// blinking line or a moving pointer costs its own few pixels, not the whole
// picture.
#pragma once

#include <cstdint>
#include <vector>

namespace host::present {

class PictureScaler {
 public:
  // Prepares for frames of frameWidth x frameHeight shown at shownWidth x
  // shownHeight. Returns true when that differs from the last call (every
  // shown pixel must then be redone).
  bool Configure(int frameWidth, int frameHeight, int shownWidth,
                 int shownHeight);

  int ShownWidth() const { return static_cast<int>(columns_.size()); }
  int ShownHeight() const { return static_cast<int>(rows_.size()); }

  // A rectangle of shown pixels: columns [left, right), rows [top, bottom).
  struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const Area&) const = default;
  };
  Area WholeArea() const { return {0, 0, ShownWidth(), ShownHeight()}; }

  // The shown pixels that the frame's pixels in columns firstColumn to
  // lastColumn and rows firstRow to lastRow (all included) reach.
  Area Reached(int firstColumn, int firstRow, int lastColumn,
               int lastRow) const;

  // Writes `area` of `shown` (ShownWidth() pixels a row, or `shownStride`)
  // from `frame` (frameWidth pixels a row), both 0xAARRGGBB.
  void Scale(const std::uint32_t* frame, std::uint32_t* shown,
             const Area& area) const {
    Scale(frame, shown, ShownWidth(), area);
  }
  void Scale(const std::uint32_t* frame, std::uint32_t* shown, int shownStride,
             const Area& area) const;

 private:
  // One shown pixel's two frame sources along an axis and the weight of the
  // second, in 256ths (0: the first alone).
  struct Tap {
    int first = 0, second = 0;
    int weight = 0;
  };
  static std::vector<Tap> Taps(int frameLength, int shownLength);
  // The shown pixels [first, end) along an axis that frame pixels first to
  // last reach.
  static void Reach(const std::vector<Tap>& taps, int first, int last,
                    int& shownFirst, int& shownEnd);

  // Frame row `frameRow` scaled across for shown columns [left, right),
  // kept for the next shown rows; `keep` names a row not to overwrite.
  const std::uint32_t* Across(const std::uint32_t* frame, int frameRow,
                              int left, int right, int keep) const;

  int frameWidth_ = 0, frameHeight_ = 0;
  std::vector<Tap> columns_, rows_;
  struct ScaledRow {
    const std::uint32_t* frame = nullptr;
    int row = -1, left = 0, right = 0;
    std::vector<std::uint32_t> pixels;
  };
  mutable ScaledRow across_[2];
};

}  // namespace host::present
