// Any text as the BLASTER variable: read as every sound effect reads it,
// then a sound effect played with it. A port or channel that the card does
// not answer on ends the program with its message; the channel is only
// taken when it is one of the eight.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_machine.h"
#include "sound/blaster.h"
#include "sound/wave.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  static const bool copied = [] {
    fuzz::CopyShippedFile("click.mrx");
    return true;
  }();
  (void)copied;
  fuzz::FreshMachine();
  // An environment string ends at its first zero byte.
  const char* text = reinterpret_cast<const char*>(data);
  pc::SetEnvironmentVariable("BLASTER", std::string(text, strnlen(text, size)));
  const int port = ReadBlasterSettings();
  if (port > 0 && port != 0xCB && (dmaChannel < 0 || dmaChannel > 7))
    std::abort();

  dataPath = "C:\\";
  soundOn = 1;
  fuzz::RunScripted("", [] { PlayWave(dataPath + "click.mrx"); });
  return 0;
}
