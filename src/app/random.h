#pragma once

// The game's pseudo-random generator, seeded once from the clock.
void SeedRandom(float seed);
// A number uniformly distributed in [0, 1).
float Random();
