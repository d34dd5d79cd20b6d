#pragma once

// The game's pseudo-random generator, seeded once from the clock.
void SeedRandom(float seed);
// The generator as it stands before it is seeded.
void ResetRandom();
// A number uniformly distributed in [0, 1).
float Random();
