// Pictures as tests see them: 320 x 200 colour indices, compared whole or
// in small regions drawn as rows of hex digits; on a mismatch a PNG of the
// actual picture, the expected one and their difference is written to
// <build>/tests/failures/<suite>.<test>.png.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devices/devices.h"
#include "support/png.h"

namespace support {

Picture FilledPicture(std::uint8_t colour = 0);
Picture PageCopy(int page);
// Paints `rows` onto `picture` with the top-left at (x, y): one hex digit
// per pixel, '.' leaves the pixel as it is.
void PaintRows(Picture& picture, int x, int y,
               std::initializer_list<std::string_view> rows);

// The whole page equals `expected`.
::testing::AssertionResult PageMatches(int page, const Picture& expected);
// A picture kept earlier (a snapshot's page) equals `expected`.
::testing::AssertionResult PictureMatches(const Picture& actual,
                                          const Picture& expected);
// The page's pixels from (x, y) on match `rows` ('.' matches any colour).
::testing::AssertionResult PixelsAre(
    int page, int x, int y, std::initializer_list<std::string_view> rows);

// The path for the current test's failure picture (directory created).
std::string FailurePngPath();

}  // namespace support
