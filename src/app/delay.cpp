// Stand-in until this screen lands.
#include "app/delay.h"

void Delay(float) {}
