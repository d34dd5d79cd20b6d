// The options that the window host takes before the game starts. The game
// itself takes no arguments; these only choose how the window shows it and
// where it starts.
#pragma once

#include <string>
#include <vector>

#include "platform/present/viewport.h"

namespace host::desktop {

constexpr int kLargestScale = 16;

struct HostOptions {
  bool fullscreen = false;
  int scale = 0;  // 0: the largest whole multiple that fits the desktop
  present::PixelAspect aspect = present::PixelAspect::Classic;
  std::string dataDirectory;  // "" : where the program was started
  std::string recordPath;     // --record=FILE
  std::string replayPath;     // --replay=FILE
  bool headless = false;      // replay without a window
};

struct ParsedHostOptions {
  enum class Action { Run, ShowHelp, ShowVersion, Refuse };
  Action action = Action::Run;
  HostOptions options;
  std::string problem;  // for Refuse: one line saying what is wrong
};

// Reads the arguments after the program's name. The first bad one refuses
// them all; otherwise --help wins over --version, and a later option over an
// earlier one of its kind.
ParsedHostOptions ParseHostOptions(const std::vector<std::string>& arguments);

// The problem with --data-dir=`directory` ("" when it names a directory).
std::string CheckDataDirectory(const std::string& directory);

// What --help prints.
std::string HostUsage();

// What standard error gets for a refused option list: the problem's line
// and where to read more, as GNU programs do.
std::string HostRefusal(const std::string& problem);

}  // namespace host::desktop
