#pragma once

#include <string_view>

// Sound Blaster set-up from the BLASTER variable and the DSP primitives.
int ReadBlasterSettings();
int ResetDsp();
void WriteDsp(int value);
void ShortDelay(float seconds);

// Seconds on the time-of-day clock since `start`, counted on over midnight.
float CountSecondsSince(float start);
// Prints a sound failure and ends the program.
[[noreturn]] void EndWithSoundError(std::string_view message);
