// Stand-in until this screen lands.
#include "ui/help.h"

void ShowHelp() {}
