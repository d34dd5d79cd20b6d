// Where the picture lies in a window, and which picture pixel and mouse
// driver position a point of the window shows. Shared by the window's
// presenter and its mouse input, so that what the player clicks is what the
// player sees. No host library here: tests use it as it stands.
#pragma once

#include "platform/devices/devices.h"

namespace host::present {

// The shape the 320 x 200 picture is shown in: 4:3, as a monitor of the
// time showed it (each pixel 1.2 times taller than wide), or square pixels
// (16:10). Text mode fills the same shape.
enum class PixelAspect { Classic, Square };

// The picture's shown size in display units for one whole scale step:
// 320 x 240 (Classic) or 320 x 200 (Square).
int PictureUnitWidth(PixelAspect aspect);
int PictureUnitHeight(PixelAspect aspect);

// The largest rectangle of the picture's shape that fits, centred, in a
// drawable of the given pixel size; what is left is the black letterbox.
pc::Rect FitPicture(int drawableWidth, int drawableHeight, PixelAspect aspect);

// The largest whole multiple of the picture's unit size that fits in an
// area (a desktop's usable bounds), at least 1.
int LargestWholeScale(int areaWidth, int areaHeight, PixelAspect aspect);

struct WindowGeometry {
  int windowWidth = 0, windowHeight = 0;      // points, as events report
  int drawableWidth = 0, drawableHeight = 0;  // pixels, as drawing uses
  PixelAspect aspect = PixelAspect::Classic;
};

struct PicturePoint {
  int pixelX = 0, pixelY = 0;    // pixel of the 320 x 200 picture
  int driverX = 0, driverY = 0;  // mouse driver units: 2 per pixel across
  bool onPicture = false;        // false on the letterbox
};

// Maps a window point through the display scale (HiDPI), the letterbox and
// the picture's scale to the picture pixel it shows; points on the
// letterbox give the nearest edge pixel.
PicturePoint MapWindowPoint(const WindowGeometry& geometry, int pointX,
                            int pointY);

}  // namespace host::present
