// Stand-in until this screen lands.
#include "app/random.h"

void SeedRandom(float) {}
float Random() { return 0.0f; }
