#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/globals.h"
#include "app/random.h"

namespace {

std::vector<float> Draws(float seed, int count) {
  SeedRandom(seed);
  std::vector<float> draws;
  for (int i = 0; i < count; ++i) draws.push_back(Random());
  return draws;
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
  EXPECT_EQ(Draws(36000.5f, 50), Draws(36000.5f, 50));
}

TEST(Random, ResettingTheGlobalsPutsTheGeneratorBackToItsStart) {
  ResetGlobals();
  const float first = Random();
  Draws(36000.5f, 3);
  ResetGlobals();
  EXPECT_EQ(Random(), first);
}

// Games started a clock tick apart must not start alike: the first draws
// after seeding with consecutive tick readings spread over [0, 1).
TEST(Random, ConsecutiveClockTicksGiveUnrelatedFirstDraws) {
  constexpr int kSeeds = 1000;
  constexpr float kTickSeconds = 0.0546875f;
  std::array<int, 10> counts{};
  for (int k = 0; k < kSeeds; ++k) {
    SeedRandom(36000.0f + static_cast<float>(k) * kTickSeconds);
    ++counts[static_cast<int>(Random() * 10)];
  }
  for (int count : counts) {
    EXPECT_GT(count, 50);
    EXPECT_LT(count, 150);
  }
}

// Mine placement draws a column and then a row, floor(r * 30) and
// floor(r * 18): every cell of the board must be about equally likely, so
// consecutive draws must not be tied to each other.
TEST(Random, PairsOfDrawsCoverTheBoardEvenly) {
  constexpr int kColumns = 30;
  constexpr int kRows = 18;
  constexpr int kPairsPerCell = 1000;
  std::array<int, kColumns * kRows> counts{};
  SeedRandom(43210.25f);
  for (int i = 0; i < kColumns * kRows * kPairsPerCell; ++i) {
    const float column = Random();
    const float row = Random();
    ASSERT_GE(column, 0.0f);
    ASSERT_LT(column, 1.0f);
    ASSERT_GE(row, 0.0f);
    ASSERT_LT(row, 1.0f);
    ++counts[static_cast<int>(column * kColumns) * kRows +
             static_cast<int>(row * kRows)];
  }
  // About 32 is one standard deviation of a cell's count.
  for (int count : counts) {
    EXPECT_GT(count, kPairsPerCell - 160);
    EXPECT_LT(count, kPairsPerCell + 160);
  }
}

}  // namespace
