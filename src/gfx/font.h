#pragma once

#include <string_view>

// Reads the font file into glyphTable; ends the program when it is missing.
void LoadFont();
void DrawText(float x, float y, std::string_view text, float colour);
void DrawBigText(float x, float y, float scale, std::string_view text,
                 float fill);
