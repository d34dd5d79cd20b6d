#pragma once

#include <string>
#include <string_view>

// Sound Blaster set-up from the BLASTER variable and the DSP primitives.
int ReadBlasterSettings();
// -1 when the DSP answers its reset, 0 when it does not (docs/faithful.md).
int ResetDsp();
void WriteDsp(int value);
void ShortDelay(float seconds);

// Seconds on the time-of-day clock since `start`, counted on over midnight.
float CountSecondsSince(float start);
// Letters a to z in upper case, the rest as it is; the BLASTER value and
// the chunk ids of a wave file are compared so.
std::string ConvertToUpperCase(std::string text);
// Prints a sound failure and ends the program.
[[noreturn]] void EndWithSoundError(std::string_view message);
