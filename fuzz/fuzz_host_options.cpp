// Any argument list for the window host, one argument per line of the
// input: the options are read or refused before anything starts. A refusal
// says what is wrong in one line; what is taken lies in its ranges.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/host_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    // An argument ends at its zero byte, as the kernel hands it over.
    const char c = static_cast<char>(data[i]);
    if (c == '\n')
      arguments.emplace_back();
    else if (c != '\0')
      arguments.back() += c;
  }
  const host::desktop::ParsedHostOptions parsed =
      host::desktop::ParseHostOptions(arguments);
  using Action = host::desktop::ParsedHostOptions::Action;
  if (parsed.action == Action::Refuse) {
    if (parsed.problem.empty() ||
        parsed.problem.find('\n') != std::string::npos)
      std::abort();
  } else if (parsed.action == Action::Run) {
    const host::desktop::HostOptions& options = parsed.options;
    if (options.scale < 0 || options.scale > host::desktop::kLargestScale)
      std::abort();
    if (!options.recordPath.empty() && !options.replayPath.empty())
      std::abort();
    if (options.headless && options.replayPath.empty()) std::abort();
  }
  return 0;
}
