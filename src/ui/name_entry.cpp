// Stand-in until this screen lands.
#include "ui/name_entry.h"

void EnterName() {}
