#pragma once

// Sound Blaster set-up from the BLASTER variable and the DSP primitives.
int ReadBlasterSettings();
int ResetDsp();
void WriteDsp(int value);
void ShortDelay(float seconds);
