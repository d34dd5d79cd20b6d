// A long run of the whole program on the headless host: a driver plays
// game after game the way a restless player would (random clicks on cells,
// flags, the menu in and out of games, help and high-score pages, the sound
// switched on and off, random mine counts, names typed), restarting the
// program now and then, and checks at every step that the game did what the
// step asks. Heap and resident memory are sampled between games.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace support {

struct SoakOptions {
  int games = 100;
  std::uint32_t seed = 1;
  // A memory sample (and a report line) every this many games; 0 for a
  // tenth of the run.
  int sampleEvery = 0;
  // Where report lines go; none when null.
  std::ostream* report = nullptr;
};

struct MemorySample {
  int games = 0;
  std::size_t heapBytes = 0;      // in use by malloc
  std::size_t residentBytes = 0;  // resident set of the process
};

struct SoakResult {
  int games = 0, won = 0, lost = 0, abandoned = 0;
  int sessions = 0, namesEntered = 0, gamesWithSound = 0;
  std::int64_t moves = 0;  // times the driver gave the player's next steps
  std::vector<MemorySample> memory;
  double seconds = 0;
  // What went wrong first, with where it happened; empty when nothing did.
  std::string failure;
  std::string lastSteps;  // the script of the game in which it went wrong
};

SoakResult RunSoak(const SoakOptions& options);

// Heap in use at the last sample less that at the first; 0 with fewer than
// two samples (and under AddressSanitizer, whose heap malloc does not see).
std::int64_t HeapGrowth(const SoakResult& result);
// What the heap may move between samples without a leak: buffers that a
// game sizes to its screens and files.
constexpr std::int64_t kHeapGrowthAllowance = 64 * 1024;

// One line: games, outcomes, sessions, memory and time.
std::string SoakSummary(const SoakResult& result);

}  // namespace support
