// Stand-in until this screen lands.
#include "ui/menu.h"

void DrawMenu() {}
void MenuLoop() {}
void UpdateMenuHover(float, float) {}
