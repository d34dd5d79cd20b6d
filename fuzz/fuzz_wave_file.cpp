// Any bytes as a sound-effect file: through the header reader and the whole
// player, on a fresh machine with the card at its default place. The player
// may end the program with a message; anything else that stops it (a crash,
// a sanitizer report, a wait that never ends) is a finding.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/globals.h"
#include "platform/headless/headless.h"
#include "platform/pc/devices.h"
#include "platform/pc/dos.h"
#include "sound/wave.h"

namespace {

const std::filesystem::path& Drive() {
  static const std::filesystem::path drive = [] {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("morlex-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(path);
    return path;
  }();
  return drive;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  host::headless::Reset();
  pc::ResetMachine();
  ResetGlobals();
  pc::SetDriveRoot(Drive().string());
  pc::SetEnvironmentVariable("BLASTER", "A220 I5 D1 T3");
  {
    std::ofstream file(Drive() / "FUZZ.MRX",
                       std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data),
               static_cast<std::streamsize>(size));
  }
  WaveHeader header;
  ReadWaveHeader("C:\\FUZZ.MRX", header);
  if (header.valid == -1 && header.dataPosition < 40) std::abort();
  try {
    PlayWave("C:\\FUZZ.MRX");
  } catch (const host::headless::ProgramEnded&) {
  }
  return 0;
}
