// What the tests need of the operating system, with a POSIX side
// (system_posix.cpp) and a Windows side (system_windows.cpp).
#pragma once

#include <cstddef>

namespace support {

// Sets an environment variable; nullptr removes it.
void SetVariable(const char* name, const char* value);

// Whether a directory's permissions keep this process from writing in it:
// not for root on POSIX systems, never on Windows, where a directory's
// read-only attribute does not stop writes.
bool PermissionsStopWrites();

// The heap's bytes in use, and the process's resident memory.
std::size_t HeapInUse();
std::size_t ResidentBytes();

}  // namespace support
