// The operating system beneath the desktop hosts on Windows.
// clang-format off: before the headers that build on its types.
#include <windows.h>
// clang-format on
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cerrno>
#include <cstdlib>

#include "platform/system/system.h"
#include "platform/system/win32.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace host::os {
namespace {

// The arguments as UTF-8, for the life of the program.
std::vector<std::string> arguments;
// Each pointer leads into a string of the list above, so that list must stay as it is for as long
// as argv is in use.
std::vector<char*> argumentPointers;

// A process without the stream gets null and a failed query gets INVALID_HANDLE_VALUE; both count
// as having none.
bool HasStream(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// A timer that ends a wait to the tenth of a millisecond where the system
// has one (Windows 10 1803 on), else one at the timer's resolution.
HANDLE WaitTimer() {
  // Made at a thread's first wait and kept for its later ones, so SleepMicros and
  // WaitForThreadMessages share one timer per thread. It resets itself when a wait on it ends.
  // Null if neither kind can be made; both callers then wait by the millisecond.
  thread_local HANDLE timer = [] {
    HANDLE made = CreateWaitableTimerExW(nullptr, nullptr,
                                         CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                         TIMER_ALL_ACCESS);
    if (!made)
      made = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
    return made;
  }();
  return timer;
}

// CreateNewFile's callers read errno, so the system's error becomes the nearest one there; EEXIST
// is the one the header promises.
int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return EACCES;
    case ERROR_DISK_FULL:
      return ENOSPC;
    default:
      return EIO;
  }
}

}  // namespace

void StartProcess(int& argc, char**& argv) {
  // Started from a console, whose streams it did not inherit: the help
  // and the messages go to that console.
  if (!HasStream(STD_ERROR_HANDLE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    // Output that was redirected to a file or a pipe keeps going there.
    if (!HasStream(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
    std::freopen("CONOUT$", "w", stderr);
  }
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // Without the UTF-16 line, argc and argv stay as the program received them.
  if (!wide) return;
  arguments.clear();
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide[i]));
  LocalFree(wide);
  argumentPointers.clear();
  // Pointers are taken only once every string is in place: a growing vector moves its strings, and
  // a short one's characters move with it.
  for (std::string& argument : arguments)
    argumentPointers.push_back(argument.data());
  // argv[argc] must be null, as C promises; argc leaves this entry out.
  argumentPointers.push_back(nullptr);
  argc = count;
  argv = argumentPointers.data();
}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_s(&local, &when);
  return local;
}

double LocalTimeOfDay() {
  FILETIME utc{}, local{};
  GetSystemTimePreciseAsFileTime(&utc);
  FileTimeToLocalFileTime(&utc, &local);
  // Hundreds of nanoseconds since a midnight (1601's first).
  const ULONGLONG ticks = (static_cast<ULONGLONG>(local.dwHighDateTime) << 32) |
                          local.dwLowDateTime;
  // The remainder is the time since the last midnight: at 06:00 it is 216,000,000,000 ticks, which
  // gives 21600.0 seconds.
  constexpr ULONGLONG kTicksADay = 86400ULL * 10000000ULL;
  return static_cast<double>(ticks % kTicksADay) / 1e7;
}

void SleepMicros(std::int64_t micros) {
  if (micros <= 0) return;
  const HANDLE timer = WaitTimer();
  LARGE_INTEGER due{};
  // A positive value would be a calendar time. 1500 microseconds become -15000.
  due.QuadPart = -micros * 10;  // relative, in hundreds of nanoseconds
  if (timer && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE))
    WaitForSingleObject(timer, INFINITE);
  else
    Sleep(static_cast<DWORD>((micros + 999) / 1000));
}

bool WaitForThreadMessages(std::int64_t micros) {
  if (micros <= 0) return true;
  const HANDLE timer = WaitTimer();
  LARGE_INTEGER due{};
  due.QuadPart = -micros * 10;
  if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    const DWORD ms = static_cast<DWORD>((micros + 999) / 1000);
    // Rounded up, so that 1500 microseconds wait 2 ms and 1 does not become 0. MWMO_INPUTAVAILABLE
    // also wakes for messages already seen but still in the queue.
    return MsgWaitForMultipleObjectsEx(0, nullptr, ms, QS_ALLINPUT,
                                       MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT;
  }
  const DWORD woke = MsgWaitForMultipleObjectsEx(
      1, &timer, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  // The timer is handle 0; a message gives WAIT_OBJECT_0 + 1 instead.
  if (woke == WAIT_OBJECT_0) return true;
  CancelWaitableTimer(timer);
  return false;
}

void PrepareDisplayEnvironment(const std::string&) {}

std::string KnownPicturesFolder() {
  wchar_t* path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &path)))
    folder = Narrow(path);
  // Freed whether or not the call succeeded; null is allowed.
  CoTaskMemFree(path);
  return folder;
}

const char* ScreenshotFolderWords() { return "the Pictures folder"; }

std::FILE* CreateNewFile(const std::string& path) {
  // CREATE_NEW checks and creates in one step, so no other program can slip a file in between.
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    errno = ErrnoOf(GetLastError());
    return nullptr;
  }
  // From here the descriptor owns the handle: closing it closes both, so only a failure here calls
  // CloseHandle.
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(file);
    errno = EIO;
    return nullptr;
  }
  std::FILE* stream = _fdopen(descriptor, "wb");
  if (!stream) _close(descriptor);
  return stream;
}

bool RemoveFile(const std::string& path) {
  return DeleteFileW(Wide(path).c_str()) != 0;
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  // The failure value has all its bits set and would pass the directory test by itself.
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

int SilenceErrorStream() {
  // Text still buffered goes out before the descriptor changes its target.
  std::fflush(stderr);
  const int saved = _dup(_fileno(stderr));
  const int nowhere = _open("NUL", _O_WRONLY);
  if (nowhere >= 0) {
    _dup2(nowhere, _fileno(stderr));
    _close(nowhere);
  }
  return saved;
}

void RestoreErrorStream(int saved) {
  if (saved < 0) return;
  std::fflush(stderr);
  _dup2(saved, _fileno(stderr));
  _close(saved);
}

void ShowFatalMessage(const std::string& message) {
  MessageBoxW(nullptr, Wide(message).c_str(), L"MORLEX",
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace host::os
