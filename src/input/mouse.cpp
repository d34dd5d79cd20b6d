// Stand-in until this screen lands.
#include "input/mouse.h"

void LoadInterruptStub() {}
std::int16_t CallInterrupt(int, std::int16_t& ax, std::int16_t&, std::int16_t&, std::int16_t&) { return ax; }
void MouseReset() {}
void MouseCursor(int) {}
void MousePoll() {}
void SetMouseRangeX(int, int) {}
void SetMouseRangeY(int, int) {}
void WaitMouseChange() {}
void WaitMouseRelease() {}
