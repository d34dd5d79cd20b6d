// The last few areas that the window scaled, each with the frame pixels it
// came from. A blinking line alternates between two pictures: each comes
// back as a copy of what was scaled before, instead of being scaled again.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/devices/devices.h"
#include "platform/present/picture_scaler.h"

namespace host::present {

class AreaMemory {
 public:
  struct Put {
    PictureScaler::Area area;  // the shown pixels written
    bool copied = false;       // from memory rather than scaled
  };

  // Writes the shown pixels that the frame's `changed` rectangle reaches
  // into `shown` (the shown picture's top left, `shownStride` pixels a
  // row): copied when every frame pixel that they blend is as it was at one
  // of the last few puts, scaled by `scaler` otherwise.
  Put PutChanged(const PictureScaler& scaler, const pc::Frame& frame,
                 const pc::Rect& changed, std::uint32_t* shown,
                 int shownStride);

 private:
  struct Kept {
    pc::Rect source;  // the changed rectangle and the neighbours it blends with
    int frameWidth = 0, frameHeight = 0, shownWidth = 0, shownHeight = 0;
    std::vector<std::uint32_t> framePixels;
    PictureScaler::Area area;
    std::vector<std::uint32_t> shownPixels;
  };
  static bool Matches(const Kept& kept, const PictureScaler& scaler,
                      const pc::Frame& frame, const pc::Rect& source,
                      const PictureScaler::Area& area);

  std::vector<Kept> kept_;  // the most recent first
};

}  // namespace host::present
