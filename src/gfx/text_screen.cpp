/*
 * Hands text output, colours, clearing and key reads straight to the machine layer; PrintLine adds
 * the line break.
 */
#include "gfx/text_screen.h"

#include "platform/machine.h"

void PrintLine(std::string_view text) {
  pc::WriteText(text);
  pc::NewLine();
}

void PrintText(std::string_view text) { pc::WriteText(text); }

void SetTextColour(int foreground, int background) {
  pc::SetTextColour(foreground, background);
}

void ClearScreen() { pc::ClearScreen(); }

std::string ReadKey() { return pc::ReadKey(); }
