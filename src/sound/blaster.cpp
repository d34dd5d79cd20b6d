// Stand-in until this screen lands.
#include "sound/blaster.h"

int ReadBlasterSettings() { return 0; }
int ResetDsp() { return 0; }
void WriteDsp(int) {}
void ShortDelay(float) {}
