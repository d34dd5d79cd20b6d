// The machine's DOS as the hosts and tests configure it: where drive C:
// lies on the host, the current directory, where the command shell's
// directory listing looks first, and where files go that the data directory
// cannot take. ResetDos (platform/pc/internal.h) puts every setting back to
// what the process and its environment give. Game code never includes this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The host directory that is the root of drive C: ("/" by default). The
// current directory moves to it when it lies outside.
void SetDriveRoot(const std::string& hostDirectory);

// DOS's current directory as a host directory; it starts as the process's
// working directory, which the DOS layer never changes.
void SetDosCurrentDirectory(const std::string& hostDirectory);
std::string DosCurrentDirectory();

// The host file that a DOS path names now, "" when its directory does not
// exist. The file itself need not exist.
std::string HostPathOf(std::string_view dosPath);
// The DOS form ("C:\USR\share") of a host path below the drive root.
std::string DosPathOf(const std::string& hostPath);

// The data directories that "DIR <name> /S /B" lists first, in this order.
void SetDataDirectoryCandidates(std::vector<std::string> hostDirectories);
std::vector<std::string> DataDirectoryCandidates();

// Whether the listing goes on to walk the directories below the current
// one when no data directory holds the name. Tests switch it off so that
// they never walk the real disk.
void SetWideSearchEnabled(bool enabled);

// The player's own data directory, where files go that are created or
// changed in a directory that cannot be written; "" for none.
void SetOverlayDirectory(const std::string& hostDirectory);
std::string OverlayDirectory();

// Directories treated as unwritable whatever the host says (a test running
// as root, for whom permission bits do not stop a write).
void SetUnwritableDirectories(std::vector<std::string> hostDirectories);

// What the next directory listings write into their file instead of a
// search, for tests of the listing's readers; nullopt searches again.
void SetDirectoryListing(std::optional<std::string> listing);

// How long LockFile waits for a lock that another copy holds.
void SetLockWaitMicros(std::int64_t micros);

// How many DOS files are open.
int OpenFileCount();

}  // namespace pc
