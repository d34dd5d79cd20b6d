// Stand-in until this screen lands.
#include "ui/mine_count.h"

void AskMineCount() {}
