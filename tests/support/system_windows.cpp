// clang-format off: before the headers that build on its types.
#include <windows.h>
// clang-format on
#include <malloc.h>
#include <psapi.h>

#include <cstdlib>

#include "support/system.h"

namespace support {

void SetVariable(const char* name, const char* value) {
  _putenv_s(name, value ? value : "");
}

bool PermissionsStopWrites() { return false; }

std::size_t HeapInUse() {
  std::size_t used = 0;
  _HEAPINFO entry{};
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) used += entry._size;
  return used;
}

std::size_t ResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
    return 0;
  return counters.WorkingSetSize;
}

}  // namespace support
