// Stand-ins until the clock, keyboard, text screen, mouse driver,
// environment and display renderer land.
#include "platform/host.h"
#include "platform/pc/devices.h"
#include "platform/pc/internal.h"

namespace pc {

// A const at namespace scope has internal linkage unless an earlier declaration made it extern.
const std::uint32_t kPalette[16] = {};

void ResetTextScreen() {}
void ResetKeyboard() {}
void ResetClock() {}
void ResetMouseDriver() {}
void ResetEnvironment() {}

// Waits on the clock first, then adds the microseconds run so far, as seconds, to the starting
// time of day: a start of 36000 and 2,500,000 microseconds give 36002.5.
float TimeOfDay() {
  host::Wait(host::WaitKind::Clock, host::kNoDeadline, 0);
  return static_cast<float>(host::StartTimeOfDay() + host::NowMicros() / 1e6);
}
std::string ReadKey() { return ""; }
void ClearScreen() {}
void SetTextColour(int, int) {}
void WriteText(std::string_view) {}
void NewLine() {}
std::string GetEnvironment(std::string_view) { return ""; }
void SetEnvironmentVariable(const std::string&, const std::string&) {}
void PushKey(const std::string&) {}
void SetMousePosition(int, int) {}
void SetMouseButtons(int) {}
// Leaves the frame untouched and reports no new picture, in step with NextDisplayChangeMicros,
// which never names a time.
bool RenderDisplay(Frame&, bool) { return false; }
std::int64_t NextDisplayChangeMicros() { return host::kNoDeadline; }
void MouseDriverInterrupt(Registers&) {}
TextCell ReadTextCell(int, int) { return {}; }

}  // namespace pc
