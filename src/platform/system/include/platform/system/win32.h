// What only Windows' side of the hosts uses: Windows names files and takes
// text in UTF-16 while the program keeps UTF-8, and a window's events come
// as messages to its thread.
#pragma once

#include <cstdint>
#include <string>

namespace host::os {

std::wstring Wide(const std::string& utf8);
std::string Narrow(const std::wstring& utf16);
std::string Narrow(const wchar_t* utf16);

// Sleeps until a message comes for this thread's windows or `micros` have
// passed; true when the whole time passed.
bool WaitForThreadMessages(std::int64_t micros);

}  // namespace host::os
