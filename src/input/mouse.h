#pragma once

#include <cstdint>

// The interrupt gateway and the mouse driver calls.
void LoadInterruptStub();
std::int16_t CallInterrupt(int intNo, std::int16_t& ax, std::int16_t& bx,
                           std::int16_t& cx, std::int16_t& dx);
void MouseReset();
void MouseCursor(int show);
void MousePoll();
void SetMouseRangeX(int min, int max);
void SetMouseRangeY(int min, int max);
void WaitMouseChange();
void WaitMouseRelease();
