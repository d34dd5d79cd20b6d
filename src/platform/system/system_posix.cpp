// The operating system beneath the desktop hosts on POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/system/system.h"

namespace host::os {

void StartProcess(int&, char**&) {}

std::tm LocalTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

double LocalTimeOfDay() {
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  const std::tm local = LocalTime(wall.tv_sec);
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         wall.tv_nsec / 1e9;
}

void SleepMicros(std::int64_t micros) {
  if (micros <= 0) return;
  timespec pause{static_cast<time_t>(micros / 1000000),
                 static_cast<long>(micros % 1000000 * 1000)};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

namespace {

// Without a session bus the display library's bus client would run
// dbus-launch to start one, a process search and a fork at every start, and
// perhaps a daemon that outlives the game. The game needs no bus: it lets
// the screensaver run, and its keys and dead-key characters come from the
// window system's own input method. A user bus where the bus library looks
// for one by itself is left to it.
void KeepFromStartingABus() {
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat bus {};
  if (runtime && stat((std::string(runtime) + "/bus").c_str(), &bus) == 0 &&
      S_ISSOCK(bus.st_mode))
    return;
  setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

// The X input method reads the locale's compose table, some 6,000 lines,
// at every start (9 ms here), and the window waits for it. The display
// library keeps the table parsed in a cache folder, when it has one of the
// player's own (never for root): the game's cache folder gets a folder for
// it, unless the player keeps one already (~/.compose-cache, or
// XCOMPOSECACHE).
void KeepComposeTableParsed(const std::string& cache) {
  if (std::getenv("XCOMPOSECACHE") || geteuid() == 0) return;
  const char* home = std::getenv("HOME");
  struct stat kept {};
  if (home && stat((std::string(home) + "/.compose-cache").c_str(), &kept) == 0)
    return;
  // The variable's value may name a file after '='.
  if (cache.empty() || cache.find('=') != std::string::npos) return;
  const std::string folder = cache + "/compose";
  for (std::size_t slash = folder.find('/', 1);;
       slash = folder.find('/', slash + 1)) {
    const std::string part = folder.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (slash == std::string::npos) break;
  }
  setenv("XCOMPOSECACHE", folder.c_str(), 0);
}

}  // namespace

void PrepareDisplayEnvironment(const std::string& cacheDirectory) {
  KeepFromStartingABus();
  KeepComposeTableParsed(cacheDirectory);
}

std::string KnownPicturesFolder() { return ""; }

const char* ScreenshotFolderWords() {
  return "the pictures directory ($XDG_PICTURES_DIR, or the home\n"
         "directory)";
}

std::FILE* CreateNewFile(const std::string& path) {
  return std::fopen(path.c_str(), "wbx");
}

bool RemoveFile(const std::string& path) {
  return std::remove(path.c_str()) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

int SilenceErrorStream() {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (nowhere >= 0) {
    dup2(nowhere, STDERR_FILENO);
    close(nowhere);
  }
  return saved;
}

void RestoreErrorStream(int saved) {
  if (saved < 0) return;
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
}

void ShowFatalMessage(const std::string&) {}

}  // namespace host::os
