/*
 * Places the picture in a drawable and maps window points back onto it. FitPicture finds the
 * largest centred rectangle of the picture's shape, and MapWindowPoint calls it again for the same
 * geometry, so pointer positions follow that rectangle. The functions keep no state.
 */
#include "platform/present/viewport.h"

#include <algorithm>
#include <cmath>

#include "platform/machine.h"

namespace host::present {

using pc::kScreenHeight;
using pc::kScreenWidth;
using pc::Rect;
namespace {

// The picture coordinate under a drawable pixel, before clamping.
int PictureCoordinate(double drawablePixel, int start, int length,
                      int pictureLength) {
  if (length <= 0) return 0;
  // Rounding down rather than towards zero gives -1 just left of or above the picture, where a
  // plain cast would give 0 and count the point as on it.
  return static_cast<int>(
      std::floor((drawablePixel - start) * pictureLength / length));
}

}  // namespace

int PictureUnitWidth(PixelAspect) { return kScreenWidth; }

int PictureUnitHeight(PixelAspect aspect) {
  return aspect == PixelAspect::Classic ? 240 : kScreenHeight;
}

Rect FitPicture(int drawableWidth, int drawableHeight, PixelAspect aspect) {
  const long unitWidth = PictureUnitWidth(aspect);
  const long unitHeight = PictureUnitHeight(aspect);
  Rect shown;
  if (drawableWidth <= 0 || drawableHeight <= 0) return shown;
  // Compares the two shapes by cross-multiplication, without a division. For a 4 by 3 picture in
  // 1000 by 600, 3000 <= 2400 fails, so the height limits: the picture is 800 by 600 with x at
  // 100. The side that is computed is at least 1, even in a very thin drawable.
  if (drawableWidth * unitHeight <= drawableHeight * unitWidth) {
    shown.width = drawableWidth;
    shown.height =
        std::max(1, static_cast<int>(drawableWidth * unitHeight / unitWidth));
  } else {
    shown.height = drawableHeight;
    shown.width =
        std::max(1, static_cast<int>(drawableHeight * unitWidth / unitHeight));
  }
  shown.x = (drawableWidth - shown.width) / 2;
  shown.y = (drawableHeight - shown.height) / 2;
  return shown;
}

// The result is 1 even when the area is smaller than the picture, so it does not promise a fit.
int LargestWholeScale(int areaWidth, int areaHeight, PixelAspect aspect) {
  int scale = std::min(areaWidth / PictureUnitWidth(aspect),
                       areaHeight / PictureUnitHeight(aspect));
  return std::max(scale, 1);
}

PicturePoint MapWindowPoint(const WindowGeometry& geometry, int pointX,
                            int pointY) {
  const Rect shown = FitPicture(geometry.drawableWidth, geometry.drawableHeight,
                                geometry.aspect);
  // The centre of the point, in drawable pixels.
  const double scaleX =
      geometry.windowWidth > 0
          ? static_cast<double>(geometry.drawableWidth) / geometry.windowWidth
          : 1.0;
  const double scaleY =
      geometry.windowHeight > 0
          ? static_cast<double>(geometry.drawableHeight) / geometry.windowHeight
          : 1.0;
  const int x = PictureCoordinate((pointX + 0.5) * scaleX, shown.x, shown.width,
                                  kScreenWidth);
  const int y = PictureCoordinate((pointY + 0.5) * scaleY, shown.y,
                                  shown.height, kScreenHeight);
  PicturePoint point;
  // A point beside the picture sticks to the nearest edge pixel, and onPicture tells that it was
  // moved. An empty rectangle yields coordinate 0, which clamping leaves unchanged, hence the
  // separate size tests.
  point.pixelX = std::clamp(x, 0, kScreenWidth - 1);
  point.pixelY = std::clamp(y, 0, kScreenHeight - 1);
  point.onPicture = x == point.pixelX && y == point.pixelY && shown.width > 0 &&
                    shown.height > 0;
  point.driverX = point.pixelX * 2;
  point.driverY = point.pixelY;
  return point;
}

}  // namespace host::present
