/*
 * Runs the whole program headless on parsed steps in a scratch directory, and reads files and
 * scripts for the tests of such runs.
 */
#include "support/replay.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/startup.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"

namespace support {

RunEnd ProgramRun::Run(const host::script::Script& steps,
                       double startTimeOfDay) {
  std::string error;
  if (!sandbox_.Make(MORLEX_BINARY_DIR "/data", steps.files, error))
    throw std::runtime_error(error);
  FreshMachine(startTimeOfDay);
  // Set after FreshMachine, so that its resets cannot undo it.
  pc::SetDosCurrentDirectory(sandbox_.Directory());
  host::headless::Player().Load(steps.steps);
  try {
    RunMorlex();
  } catch (const host::headless::ScriptEnded&) {
    return RunEnd::ScriptEnded;
  } catch (const host::headless::ProgramEnded&) {
    // Reached only when the program itself ended; a run whose steps ran out returns without it.
    host::headless::Player().Finish();
    return RunEnd::ProgramEnded;
  }
  return RunEnd::Returned;
}

std::vector<std::uint8_t> ProgramRun::FileBytes(const std::string& name) const {
  std::ifstream in(sandbox_.Directory() + "/" + name, std::ios::binary);
  // A stream that failed to open yields no characters, so a missing file gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

host::script::Script ParsedScript(const std::string& text) {
  try {
    return host::script::Parse(text);
  } catch (const host::script::ScriptError& error) {
    // ADD_FAILURE does not leave the test, so the caller goes on with an empty script.
    ADD_FAILURE() << error.what();
    return {};
  }
}

std::string ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace support
