// Expected pictures kept as PNG files in tests/golden/<name>.png, each made
// once from the game and checked by eye. A page picture is kept as palette
// indices, a host's rendered frame as RGB. On a mismatch the actual picture
// and a difference picture are written to <build>/tests/failures/. With the
// environment variable MORLEX_UPDATE_GOLDEN=1 (make golden) a file that
// differs is written from the actual picture instead.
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

// The golden page picture `name`, for a test that derives an expected
// picture from it; a test failure and a black picture when it is missing.
Picture GoldenPicture(const std::string& name);

}  // namespace support
