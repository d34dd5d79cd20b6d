// Stand-in until this screen lands.
#include "gfx/text_screen.h"

void PrintLine(std::string_view) {}
void PrintText(std::string_view) {}
void SetTextColour(int, int) {}
void ClearScreen() {}
std::string ReadKey() { return ""; }
