/*
 * Turns the BLASTER variable into a port base and a DMA channel, and exchanges bytes with the DSP
 * by polling its ports. The reset and write routines build their port addresses from the global
 * blasterBase, so the caller must store the settings result there first. Waits are timed by the
 * time-of-day clock. A write that the DSP does not accept in time ends the program, whereas a
 * failed reset is returned to the caller.
 */
#include "sound/blaster.h"

#include "app/globals.h"
#include "gfx/text_screen.h"
#include "platform/machine.h"

namespace {

constexpr std::uint16_t kDspResetPort = 0x06;
constexpr std::uint16_t kDspReadDataPort = 0x0A;
constexpr std::uint16_t kDspWritePort = 0x0C;
constexpr std::uint16_t kDspReadStatusPort = 0x0E;
// Set on the read-status port, a byte is waiting; set on the write port, the DSP is still busy.
constexpr std::uint8_t kStatusBit = 0x80;
constexpr std::uint8_t kResetAnswer = 0xAA;
constexpr float kResetPulseSeconds = 0.1f;
constexpr float kResetTimeoutSeconds = 1.0f;
// A DSP takes a byte within microseconds; one that stays busy this long has
// stopped answering.
constexpr float kDspWriteTimeoutSeconds = 1.0f;
constexpr float kSecondsPerDay = 86400.0f;

std::uint16_t DspPort(std::uint16_t offset) {
  return static_cast<std::uint16_t>(blasterBase + offset);
}

// Lower-case digits end the number, so the text must already be in upper case. "220" goes 2, 34,
// 544, which is 0x220.
int ReadHexDigits(std::string_view text) {
  int value = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      value = value * 16 + (c - '0');
    else if (c >= 'A' && c <= 'F')
      value = value * 16 + (c - 'A' + 10);
    else
      break;
  }
  return value;
}

// The decimal number at the start of the text, after blanks; a number too
// large for the variable it goes into saturates.
int ReadDecimal(std::string_view text) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return 0;
  int sign = 1;
  if (text[at] == '-' || text[at] == '+') {
    if (text[at] == '-') sign = -1;
    ++at;
  }
  int value = 0;
  // The cap at each digit keeps value * 10 from overflowing, and 32768 leaves room for -32768;
  // "40000" ends as 32767.
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    value = std::min(value * 10 + (text[at] - '0'), 32768);
  return std::clamp(sign * value, -32768, 32767);
}

}  // namespace

// "A220 D1" returns 0x220 and sets dmaChannel to 1. Zero means no variable or no port number;
// negative results are errors.
int ReadBlasterSettings() {
  const std::string blaster = ConvertToUpperCase(pc::GetEnvironment("BLASTER"));
  if (blaster.empty()) return 0;
  const std::size_t a = blaster.find('A');
  const std::size_t portField = a == std::string::npos ? 0 : a + 1;
  const int port =
      ReadHexDigits(std::string_view(blaster).substr(portField, 3));
  if (port == 0xCB) return -1;
  if (port > 0) {
    const std::size_t d = blaster.find('D');
    dmaChannel = static_cast<std::int16_t>(ReadDecimal(
        d == std::string::npos ? std::string_view(blaster)
                               : std::string_view(blaster).substr(d + 1)));
    if (dmaChannel < 0 || dmaChannel > 7) return -2;
  }
  return port;
}

// Success is -1 and failure 0, so a plain truth test works too.
int ResetDsp() {
  pc::OutPort(DspPort(kDspResetPort), 1);
  ShortDelay(kResetPulseSeconds);
  pc::OutPort(DspPort(kDspResetPort), 0);
  const float start = pc::TimeOfDay();
  bool timedOut = false;
  std::uint8_t status = 0;
  do {
    if (CountSecondsSince(start) > kResetTimeoutSeconds) timedOut = true;
    status = pc::InPort(DspPort(kDspReadStatusPort));
  } while (!(status & kStatusBit) && !timedOut);
  if (timedOut) return 0;
  return pc::InPort(DspPort(kDspReadDataPort)) == kResetAnswer ? -1 : 0;
}

void WriteDsp(int value) {
  const std::uint16_t port = DspPort(kDspWritePort);
  if (pc::InPort(port) & kStatusBit) {
    const float start = pc::TimeOfDay();
    while (pc::InPort(port) & kStatusBit)
      if (CountSecondsSince(start) > kDspWriteTimeoutSeconds)
        EndWithSoundError(" SoundBlaster Card Would Not Reset!");
  }
  pc::OutPort(port, static_cast<std::uint8_t>(value & 0xFF));
}

void ShortDelay(float seconds) {
  const float start = pc::TimeOfDay();
  while (true) {
    const float now = pc::TimeOfDay();
    // Past midnight now - start turns negative, so the wait ends early instead of running on for
    // most of a day.
    if (now < start || now - start >= seconds) return;
  }
}

float CountSecondsSince(float start) {
  const float elapsed = pc::TimeOfDay() - start;
  // From 86399.5 to 0.5 the difference is -86399, which becomes 1 second.
  return elapsed < 0 ? elapsed + kSecondsPerDay : elapsed;
}

std::string ConvertToUpperCase(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

void EndWithSoundError(std::string_view message) {
  PrintLine(message);
  pc::EndProgram();
}
