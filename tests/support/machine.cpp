/*
 * Puts the headless host, the emulated machine and the game's globals back at their start, runs
 * routines under a script, and reads text rows and mouse state back for checks.
 */
#include "support/machine.h"

#include "app/game_files.h"
#include "app/globals.h"
#include "platform/boot.h"
#include "platform/devices/devices.h"

namespace support {

void FreshMachine(double startTimeOfDay) {
  host::headless::Reset(startTimeOfDay);
  pc::DescribeProgramFiles({kFontFile, {kHighScoreFile}});
  pc::ResetMachine();
  ResetGlobals();
}

RunEnd RunScripted(std::string_view script,
                   const std::function<void()>& routine) {
  host::headless::LoadScript(script);
  try {
    routine();
  } catch (const host::headless::ScriptEnded&) {
    return RunEnd::ScriptEnded;
  } catch (const host::headless::ProgramEnded&) {
    return RunEnd::ProgramEnded;
  }
  return RunEnd::Returned;
}

std::string TextRow(int row) {
  std::string text;
  for (int column = 0; column < pc::kTextColumns; ++column)
    text += static_cast<char>(pc::ReadTextCell(row, column).character);
  // For a row of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
  // empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

pc::Registers CallMouseDriver(std::uint16_t ax, std::uint16_t bx,
                              std::uint16_t cx, std::uint16_t dx) {
  pc::Registers registers{ax, bx, cx, dx};
  pc::Interrupt(0x33, registers);
  return registers;
}

std::ostream& operator<<(std::ostream& out, const DriverPoll& poll) {
  return out << "(" << poll.x << ", " << poll.y << ") buttons " << poll.buttons;
}

DriverPoll PollMouseDriver() {
  pc::Registers r = CallMouseDriver(3);
  // A position of -1 comes back as 0xFFFF in the 16-bit register; the signed cast turns it into -1
  // again.
  return {static_cast<std::int16_t>(r.cx), static_cast<std::int16_t>(r.dx),
          r.bx};
}

}  // namespace support
