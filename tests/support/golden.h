// Expected pictures kept as PNG files in tests/golden/<name>.png. A test
// compares a page picture or a rendered frame with its file; with the
// environment variable MORLEX_UPDATE_GOLDEN=1 the file is (re)written from
// the actual picture instead, for a person to look at and commit.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/devices/devices.h"
#include "support/picture.h"

namespace support {

::testing::AssertionResult MatchesGolden(const Picture& actual,
                                         const std::string& name);
::testing::AssertionResult MatchesGolden(const pc::Frame& actual,
                                         const std::string& name);

// Reads an RGB or RGBA PNG; false when it cannot be read.
bool ReadPng(const std::string& path, pc::Frame& frame);

}  // namespace support
