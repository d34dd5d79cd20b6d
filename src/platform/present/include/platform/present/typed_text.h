// Typed text as a DOS keyboard gives it: UTF-8 from the host's input
// decoded, and its characters in code page 437. Shared by the hosts that
// take typed text (the SDL window, the web page).
#pragma once

namespace host::present {

// Decodes one UTF-8 character at `text`, advancing it; U+FFFD when
// malformed.
char32_t NextCharacter(const char*& text);

// The code page 437 byte of a typed character: printable ASCII as it is,
// the characters beyond it that the code page has; -1 for the rest.
int Cp437Code(char32_t character);

}  // namespace host::present
