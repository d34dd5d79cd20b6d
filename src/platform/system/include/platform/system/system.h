// What the desktop hosts need of the operating system beneath them, with one
// implementation for POSIX systems (system_posix.cpp) and one for Windows
// (system_windows.cpp), chosen when linking. Paths and text are UTF-8.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace host::os {

// Called first thing. A Windows window program has no console: one started
// from a console writes its messages there, and its arguments are read
// again from the system's UTF-16 command line. Elsewhere nothing changes.
void StartProcess(int& argc, char**& argv);

// The local calendar time of `when`.
std::tm LocalTime(std::time_t when);
// The local time of day now, in seconds since midnight, to the microsecond.
double LocalTimeOfDay();
// Sleeps `micros`, to well under a millisecond where the system can.
void SleepMicros(std::int64_t micros);

// Keeps the display libraries from starting helpers the game does not
// need (a session bus on a desktop without one) and lets them keep what
// they parse at every start in `cacheDirectory`, the game's cache folder.
void PrepareDisplayEnvironment(const std::string& cacheDirectory);

// The pictures folder that the system itself knows (Windows' Pictures);
// "" where the desktop's settings name it (XDG's user directories).
std::string KnownPicturesFolder();
// The words of the help for where screenshots go.
const char* ScreenshotFolderWords();

// A new file for writing at a UTF-8 path, never over one that is there:
// nullptr with errno EEXIST then.
std::FILE* CreateNewFile(const std::string& path);
bool RemoveFile(const std::string& path);
bool IsDirectory(const std::string& path);

// Keeps what libraries write to the error stream from it, until
// RestoreErrorStream is given what this returned.
int SilenceErrorStream();
void RestoreErrorStream(int saved);

// A fatal message that the player must see although the program has no
// console (a message box on Windows); the message is written to the error
// stream besides, by the caller.
void ShowFatalMessage(const std::string& message);

}  // namespace host::os
