// What F12 saves: the picture as the player sees it, and where it goes.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "platform/devices/devices.h"
#include "platform/present/viewport.h"

namespace host::present {

// The frame at its shown shape, sharp: 1600 x 1200 for 4:3 (each pixel of
// the 320 x 200 picture 5 wide and 6 high), 1600 x 1000 with square pixels.
pc::Frame ScreenshotPicture(const pc::Frame& frame, PixelAspect aspect);

// The directories to try, in order: $XDG_PICTURES_DIR, the pictures
// directory of the desktop's user-dirs.dirs file (its text; $HOME in it
// stands for `home`), then the home directory. Empty ones are left out.
std::vector<std::string> ScreenshotDirectories(
    const std::string& picturesVariable, const std::string& userDirsText,
    const std::string& home);

// "morlex-2026-11-01-143005.png" for the local time `when`; attempt 2 and
// later add "-2" and so on, for pictures taken within one second.
std::string ScreenshotFileName(const std::tm& when, int attempt);

}  // namespace host::present
