/*
 * Hashes bytes with FNV-1a and builds the fingerprint of the visible picture from that. Continue
 * carries a hash from one piece to the next, so pieces hashed in turn give the same value as their
 * bytes in one run. Recordings store these values, so a change to the bytes or their order makes
 * existing ones fail their checks.
 */
#include "platform/replay/fingerprint.h"

#include "platform/devices/devices.h"
#include "platform/machine.h"

namespace host::replay {

using pc::GraphicsModeOn;
using pc::kScreenHeight;
using pc::kScreenWidth;
using pc::kTextColumns;
using pc::kTextRows;
using pc::PagePixels;
using pc::TextCell;
using pc::TextScreenCells;
using pc::VisiblePage;

namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;

std::uint64_t Continue(std::uint64_t hash, const void* bytes, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  // The product wraps at 64 bits, as the hash intends. Zero bytes leave the hash as it was.
  for (std::size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * kFnvPrime;
  return hash;
}

}  // namespace

std::uint64_t Fingerprint(const void* bytes, std::size_t n) {
  return Continue(kFnvOffset, bytes, n);
}

std::uint64_t VisiblePictureFingerprint() {
  if (!GraphicsModeOn()) {
    // The mode letter goes in first, so that text cells and page pixels with equal bytes still
    // hash differently.
    const char mode = 'T';
    std::uint64_t hash = Continue(kFnvOffset, &mode, 1);
    const TextCell* cells = TextScreenCells();
    for (int i = 0; i < kTextRows * kTextColumns; ++i) {
      // Copying the two fields fixes their order and keeps the layout of TextCell out of the hash.
      const std::uint8_t cell[2] = {cells[i].character, cells[i].attribute};
      hash = Continue(hash, cell, 2);
    }
    return hash;
  }
  const char mode = 'G';
  return Continue(Continue(kFnvOffset, &mode, 1), PagePixels(VisiblePage()),
                  static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
}

}  // namespace host::replay
