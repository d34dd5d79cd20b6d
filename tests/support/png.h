// The tests' one PNG reader and writer: host frames as RGB pictures, and
// pages as 8-bit palette pictures whose index is the page's colour index.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/devices/devices.h"

namespace support {

// A page's colour indices, kScreenWidth * kScreenHeight.
using Picture = std::vector<std::uint8_t>;

// Writes a frame as an RGB PNG; false when the file cannot be written.
bool WritePng(const std::string& path, const pc::Frame& frame);
// Reads any PNG as opaque 0xAARRGGBB pixels; false when it cannot be read.
bool ReadPng(const std::string& path, pc::Frame& frame);

// Writes a page picture as a 320 x 200 PNG with the display's 16 colours as
// its palette, one index per pixel.
bool WriteIndexedPng(const std::string& path, const Picture& picture);
// Reads such a PNG back; on failure `problem` says why.
bool ReadIndexedPng(const std::string& path, Picture& picture,
                    std::string& problem);

}  // namespace support
