#pragma once

// Drawing operations on the active page. Coordinates and colours are
// rounded to the nearest integer, halves to even; pixels off the screen are
// clipped.
#include <cstdint>
#include <string_view>

void FillBox(float x1, float y1, float x2, float y2, float colour);
void FrameBox(float x1, float y1, float x2, float y2, float colour);
void SetPixel(float x, float y, float colour);
void DrawPath(float x, float y, std::string_view path);
void CopyPage(int from, int to);
void SetPages(int active, int visible);

// A rectangle of pixels taken from the active page, row by row. It holds up
// to kBlockPixels pixels, enough for the title's 21 x 21 dissolve blocks.
constexpr int kBlockPixels = 21 * 21;
struct BlockBuffer {
  std::int16_t width = 0, height = 0;
  std::uint8_t pixels[kBlockPixels] = {};
};
// A block larger than the buffer is not taken (width and height 0); pixels
// off the screen are taken as colour 0.
void GrabBlock(float x1, float y1, float x2, float y2, BlockBuffer& buffer);
void PutBlock(float x, float y, const BlockBuffer& buffer);

void DrawRaisedBox(float x1, float y1, float x2, float y2, float fill);
void DrawSunkenBox(float x1, float y1, float x2, float y2, float fill);
