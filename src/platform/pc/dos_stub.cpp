// Stand-ins until the DOS file layer and the shell land.
#include "platform/pc/internal.h"

namespace pc {

void ResetDos() {}
void RunShellCommand(std::string_view) {}
// Handle 0 means that no file was opened; ReadKeptFile tests for it before it reads or closes.
int OpenFile(std::string_view, FileMode) { return 0; }
std::int64_t FileLength(int) { return 0; }
std::size_t ReadFileAt(int, std::int64_t, void*, std::size_t) { return 0; }
bool WriteFileAt(int, std::int64_t, const void*, std::size_t) { return false; }
bool ReadLine(int, std::string&) { return false; }
// Reports the end at once, so a loop that reads until the end of the file stops without a line.
bool AtEndOfFile(int) { return true; }
void CloseFile(int) {}
bool DeleteFile(std::string_view) { return false; }
bool ReplaceFile(std::string_view, const void*, std::size_t) { return false; }
bool LockFile(int) { return false; }

}  // namespace pc
