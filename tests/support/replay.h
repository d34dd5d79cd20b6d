// The whole program run headless from a script or a recording, as the
// game's binary replays one: on a fresh machine whose current directory is
// a scratch copy of the build's data with the recording's kept files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/replay/replay_file.h"
#include "platform/replay/script.h"
#include "support/machine.h"

namespace support {

class ProgramRun {
 public:
  // Runs RunMorlex until the program ends or the steps run out. A
  // ReplayMismatch or Stalled passes through to the caller.
  RunEnd Run(const host::script::Script& steps,
             double startTimeOfDay = 36000.0);
  // The bytes that the run left in a file of its directory; empty when
  // there is none.
  std::vector<std::uint8_t> FileBytes(const std::string& name) const;

 private:
  host::replay::Sandbox sandbox_;
};

// A script or recording from its text; a bad line fails the test there.
host::script::Script ParsedScript(const std::string& text);
std::string ReadTextFile(const std::string& path);

}  // namespace support
