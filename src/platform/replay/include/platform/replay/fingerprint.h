// Fingerprints by which a replay tells that it still follows its recording:
// of the picture as the machine holds it, and of the bytes of the files the
// program keeps from run to run (pc::ReadKeptFile).
#pragma once

#include <cstddef>
#include <cstdint>

namespace host::replay {

// 64-bit FNV-1a: cheap, and plenty to tell two pictures apart.
std::uint64_t Fingerprint(const void* bytes, std::size_t n);

// The picture a player sees as the machine holds it: the text screen's
// cells in text mode, the visible page's colour indices in the graphics
// mode. The driver's pointer and the text blink are not part of it.
std::uint64_t VisiblePictureFingerprint();

}  // namespace host::replay
