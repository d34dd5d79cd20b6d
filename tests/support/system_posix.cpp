/*
 * Sets environment variables through libc and reads memory figures afresh on each call, from
 * glibc's allocator and Linux's /proc.
 */
#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "support/system.h"

namespace support {

void SetVariable(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

bool PermissionsStopWrites() { return geteuid() != 0; }

std::size_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  // Blocks that malloc maps on their own are missing from uordblks, so hblkhd is added.
  return info.uordblks + info.hblkhd;
}

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace support
