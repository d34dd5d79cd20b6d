// Stand-in until this screen lands.
#include "gfx/draw.h"

void FillBox(float, float, float, float, float) {}
void FrameBox(float, float, float, float, float) {}
void SetPixel(float, float, float) {}
void DrawPath(float, float, std::string_view) {}
void CopyPage(int, int) {}
void SetPages(int, int) {}
void GrabBlock(float, float, float, float, BlockBuffer&) {}
void PutBlock(float, float, const BlockBuffer&) {}
void DrawRaisedBox(float, float, float, float, float) {}
void DrawSunkenBox(float, float, float, float, float) {}
