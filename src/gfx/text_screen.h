#pragma once

// Text output on the text screen (or, in the graphics mode, on the active
// page with the 8 x 8 font) and the keyboard.
#include <string>
#include <string_view>

void PrintLine(std::string_view text);
void PrintText(std::string_view text);
void SetTextColour(int foreground, int background);
void ClearScreen();
std::string ReadKey();
