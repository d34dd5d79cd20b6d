// A 64-bit linear congruential generator of our own; its top 24 bits make
// the fraction, which a single-precision number holds exactly, so a draw is
// never rounded up to 1.
#include "app/random.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005u;
constexpr std::uint64_t kIncrement = 1442695040888963407u;

// The generator's state, which only the generator touches; ResetGlobals
// puts it back with the game's variables.
std::uint64_t randomState;

void StepRandom() { randomState = randomState * kMultiplier + kIncrement; }

}  // namespace

void ResetRandom() { randomState = kIncrement; }

void SeedRandom(float seed) {
  // Clock readings a few ticks apart differ only in their low bits; two
  // steps spread that difference over the whole state.
  std::uint32_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  randomState = bits ^ kIncrement;
  StepRandom();
  StepRandom();
}

float Random() {
  StepRandom();
  return static_cast<float>(randomState >> 40) / 16777216.0f;
}
