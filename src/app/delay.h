#pragma once

// The program-wide busy pause on the time-of-day clock.
void Delay(float seconds);
