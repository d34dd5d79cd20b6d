// Stand-in until this screen lands.
#include "gfx/font.h"

void LoadFont() {}
void DrawText(float, float, std::string_view, float) {}
void DrawBigText(float, float, float, std::string_view, float) {}
