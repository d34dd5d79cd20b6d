// The long soak: soak --games N [--seed S] [--every K]. Prints a memory line
// every K games and a summary; fails on the first step that goes wrong or
// on a heap that grows.
#include "support/soak.h"

#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Returns the exit status so that main can end with it directly; 2 keeps a bad command line apart
// from a failed soak, which gives 1.
int Usage() {
  std::cerr << "usage: soak [--games N] [--seed S] [--every K]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  support::SoakOptions options;
  options.games = 10000;
  options.report = &std::cout;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Matches one argument such as --games=500. An empty number or trailing characters, as in
    // --games=5x, give false, and as no other prefix matches either, the chain below ends in
    // Usage.
    const auto value = [&](const char* name, long& out) {
      const std::string prefix = std::string(name) + "=";
      if (arg.rfind(prefix, 0) != 0) return false;
      char* end = nullptr;
      out = std::strtol(arg.c_str() + prefix.size(), &end, 10);
      return *end == '\0' && end != arg.c_str() + prefix.size();
    };
    long n = 0;
    // A count of zero is refused like a malformed one, while seed 0 is accepted.
    if (value("--games", n) && n > 0)
      options.games = static_cast<int>(n);
    else if (value("--seed", n) && n >= 0)
      options.seed = static_cast<std::uint32_t>(n);
    else if (value("--every", n) && n > 0)
      options.sampleEvery = static_cast<int>(n);
    else
      return Usage();
  }
  // Flushed before the run starts, so the seed needed to repeat it is on record even if the run
  // never returns.
  std::cout << "soak: " << options.games << " games, seed " << options.seed
            << std::endl;
  const support::SoakResult result = support::RunSoak(options);
  std::cout << "soak: " << support::SoakSummary(result) << std::endl;
  if (!result.failure.empty()) {
    std::cout << "soak: FAILED: " << result.failure << "\n"
              << "soak: the game's steps so far:\n"
              << result.lastSteps << std::endl;
    return 1;
  }
  // Looked at only once every step has passed; growth equal to the allowance still counts as a
  // pass.
  const auto growth = support::HeapGrowth(result);
  if (growth > support::kHeapGrowthAllowance) {
    std::cout << "soak: FAILED: the heap grew by " << growth << " bytes"
              << std::endl;
    return 1;
  }
  std::cout << "soak: no failure; heap growth " << growth << " bytes"
            << std::endl;
  return 0;
}
