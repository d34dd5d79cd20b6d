// A hundred games of a restless player over a few program runs: every step
// does what it should, nothing crashes, and the heap does not grow from
// game to game.
#include <gtest/gtest.h>

#include "support/soak.h"

namespace {

TEST(Soak, AHundredGamesOfRandomPlay) {
  support::SoakOptions options;
  options.games = 100;
  options.seed = 7;
  options.sampleEvery = 10;
  const support::SoakResult result = support::RunSoak(options);
  ASSERT_EQ(result.failure, "") << "the game's steps so far:\n"
                                << result.lastSteps;
  EXPECT_EQ(result.games, 100);
  // The run reached every ending and both sound settings.
  EXPECT_GT(result.won, 0);
  EXPECT_GT(result.lost, 0);
  EXPECT_GT(result.abandoned, 0);
  EXPECT_GT(result.namesEntered, 0);
  EXPECT_GT(result.gamesWithSound, 0);
  EXPECT_LT(result.gamesWithSound, result.games);
  EXPECT_GT(result.sessions, 1);
  EXPECT_LE(support::HeapGrowth(result), support::kHeapGrowthAllowance)
      << support::SoakSummary(result);
}

}  // namespace
