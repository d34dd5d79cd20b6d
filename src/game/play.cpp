// Stand-in until this screen lands.
#include "game/play.h"

void PlayGame() {}
