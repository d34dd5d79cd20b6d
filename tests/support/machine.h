// A fresh machine for every test, and game routines run under a script.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/headless/headless.h"
#include "platform/machine.h"

namespace support {

// Headless host, devices and game globals back at their start.
void FreshMachine(double startTimeOfDay = 36000.0);

enum class RunEnd { Returned, ScriptEnded, ProgramEnded };
// Loads `script` and runs `routine` until it returns, the script runs out or
// the program ends.
RunEnd RunScripted(std::string_view script,
                   const std::function<void()>& routine);

// The characters of one text-screen row, trailing blanks removed.
std::string TextRow(int row);

// One int 33h call.
pc::Registers CallMouseDriver(std::uint16_t ax, std::uint16_t bx = 0,
                              std::uint16_t cx = 0, std::uint16_t dx = 0);

// What function 3 reports, the position as signed driver units.
struct DriverPoll {
  int x = 0, y = 0, buttons = 0;
  bool operator==(const DriverPoll&) const = default;
};
std::ostream& operator<<(std::ostream& out, const DriverPoll& poll);
DriverPoll PollMouseDriver();

}  // namespace support
