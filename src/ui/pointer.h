#pragma once

// The pointer's pixel position in the graphics mode, unrounded, and the
// strict hit test that every button of the game uses.
#include "app/globals.h"

inline float PointerX() { return mouseCol * 4 - 4; }
inline float PointerY() { return mouseRow * 8 - 8; }

// True when (x, y) lies strictly inside the rectangle: its outline does not
// count.
inline bool StrictlyInside(float x, float y, float left, float top, float right,
                           float bottom) {
  return left < x && x < right && top < y && y < bottom;
}
