// Any bytes as a sound-effect file: through the header reader and the whole
// player, on a fresh machine with the card at its default place. The player
// may end the program with a message; anything else that stops it (a crash,
// a sanitizer report, a wait that never ends) is a finding.
#include <cstdint>
#include <cstdlib>

#include "fuzz_machine.h"
#include "sound/wave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::FreshMachine();
  pc::SetEnvironmentVariable("BLASTER", "A220 I5 D1 T3");
  fuzz::WriteDriveFile("FUZZ.MRX", data, size);
  WaveHeader header;
  ReadWaveHeader("C:\\FUZZ.MRX", header);
  if (header.valid == -1 && header.dataPosition < 40) std::abort();
  soundOn = 1;
  fuzz::RunScripted("", [] { PlayWave("C:\\FUZZ.MRX"); });
  return 0;
}
