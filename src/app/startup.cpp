// Stand-in until this screen lands.
#include "app/startup.h"

void RunMorlex() {}
void RunStartUp() {}
void RunMainLoop() {}
