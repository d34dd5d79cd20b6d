/*
 * Redraws the shown pixels that a changed frame rectangle reaches, first looking for an earlier
 * result made from the same frame pixels. An entry pairs source pixels with scaled ones, so a hit
 * is decided by comparing content. A hit is copied out and moved to the front; a miss is scaled
 * and, if small enough, stored in place of the oldest entry once the memory is full. Entries
 * record the frame and shown sizes, so after a resize the old ones stop matching and age out.
 */
#include "platform/present/area_memory.h"

#include <algorithm>
#include <cstring>

namespace host::present {

using pc::Frame;
using pc::Rect;
namespace {

// A blinking line and its two pictures, with room for a pointer that
// moves meanwhile.
constexpr std::size_t kKeptAreas = 4;
// What blinks is a line of text; larger changes seldom come back alike,
// and keeping them would cost more memory than it saves time.
constexpr int kTallestKeptRows = 16;
constexpr std::size_t kLargestKeptPixels = 64 * 1024;

void CopyRows(const std::uint32_t* from, int fromStride, std::uint32_t* to,
              int toStride, int width, int height) {
  for (int row = 0; row < height; ++row)
    std::memcpy(to + static_cast<std::ptrdiff_t>(row) * toStride,
                from + static_cast<std::ptrdiff_t>(row) * fromStride,
                static_cast<std::size_t>(width) * sizeof(std::uint32_t));
}

}  // namespace

bool AreaMemory::Matches(const Kept& kept, const PictureScaler& scaler,
                         const Frame& frame, const Rect& source,
                         const PictureScaler::Area& area) {
  // These checks come before the pixel comparison because they also keep it in bounds: framePixels
  // holds exactly source.width times source.height pixels.
  if (!(kept.area == area) || kept.frameWidth != frame.width ||
      kept.frameHeight != frame.height ||
      kept.shownWidth != scaler.ShownWidth() ||
      kept.shownHeight != scaler.ShownHeight() || kept.source.x != source.x ||
      kept.source.y != source.y || kept.source.width != source.width ||
      kept.source.height != source.height)
    return false;
  // The kept pixels are packed at source.width a row while the frame has its full stride, so rows
  // are compared one at a time.
  for (int row = 0; row < source.height; ++row) {
    const std::uint32_t* now =
        frame.pixels.data() +
        static_cast<std::ptrdiff_t>(source.y + row) * frame.width + source.x;
    const std::uint32_t* then = kept.framePixels.data() +
                                static_cast<std::ptrdiff_t>(row) * source.width;
    if (std::memcmp(now, then,
                    static_cast<std::size_t>(source.width) *
                        sizeof(std::uint32_t)) != 0)
      return false;
  }
  return true;
}

AreaMemory::Put AreaMemory::PutChanged(const PictureScaler& scaler,
                                       const Frame& frame, const Rect& changed,
                                       std::uint32_t* shown, int shownStride) {
  Put put;
  put.area = scaler.Reached(changed.x, changed.y, changed.x + changed.width - 1,
                            changed.y + changed.height - 1);
  const int width = put.area.right - put.area.left;
  const int height = put.area.bottom - put.area.top;
  if (width <= 0 || height <= 0) return put;
  // Each shown pixel blends at most the next frame pixel on either side.
  const int left = std::max(changed.x - 1, 0);
  const int top = std::max(changed.y - 1, 0);
  // Clipped to the frame: a change at column 10, 5 wide, gives columns 9 to 15, so width 7; at
  // column 0 there is no left neighbour and the width is 6.
  const Rect source{
      left, top, std::min(changed.x + changed.width + 1, frame.width) - left,
      std::min(changed.y + changed.height + 1, frame.height) - top};
  std::uint32_t* origin =
      shown + static_cast<std::ptrdiff_t>(put.area.top) * shownStride +
      put.area.left;
  const auto found =
      std::find_if(kept_.begin(), kept_.end(), [&](const Kept& kept) {
        return Matches(kept, scaler, frame, source, put.area);
      });
  if (found != kept_.end()) {
    CopyRows(found->shownPixels.data(), width, origin, shownStride, width,
             height);
    // A, B, C with C found becomes C, A, B, which leaves the least recently used entry last.
    std::rotate(kept_.begin(), found, found + 1);
    put.copied = true;
    return put;
  }
  scaler.Scale(frame.pixels.data(), shown, shownStride, put.area);
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  if (changed.height > kTallestKeptRows || pixels > kLargestKeptPixels)
    return put;
  if (kept_.size() < kKeptAreas) kept_.emplace_back();
  // The last slot, either the new empty one or the oldest entry, comes to the front to be
  // overwritten.
  std::rotate(kept_.begin(), kept_.end() - 1, kept_.end());
  Kept& kept = kept_.front();
  kept.source = source;
  kept.frameWidth = frame.width;
  kept.frameHeight = frame.height;
  kept.shownWidth = scaler.ShownWidth();
  kept.shownHeight = scaler.ShownHeight();
  kept.framePixels.resize(static_cast<std::size_t>(source.width) *
                          source.height);
  CopyRows(frame.pixels.data() +
               static_cast<std::ptrdiff_t>(source.y) * frame.width + source.x,
           frame.width, kept.framePixels.data(), source.width, source.width,
           source.height);
  kept.area = put.area;
  kept.shownPixels.resize(pixels);
  // Reads back what Scale has just written, so shown must be readable memory.
  CopyRows(origin, shownStride, kept.shownPixels.data(), width, width, height);
  return put;
}

}  // namespace host::present
