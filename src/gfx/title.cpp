// Stand-in until this screen lands.
#include "gfx/title.h"

void TitleScreen() {}
