// The machine's DOS as the hosts and tests configure it: where drive C:
// lies on the host, the current directory, where the command shell's
// directory listing looks first, and where files go that the data directory
// cannot take. ResetDos puts every setting back to what the process and the
// host's layout of the program's files give. Game code never includes this.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// The host directory that is the root of drive C:, by default the root of
// the process's directory ("/", or "Z:\" on a host with drive letters).
// The current directory moves to it when it lies outside.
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

// Where the host keeps the program's files: the data directories that
// "DIR <name> /S /B" lists first, in this order; the player's own directory
// (see SetOverlayDirectory); directories never written, whatever the host's
// permissions say. ResetDos starts from it; the calls below change each part
// until the next reset.
struct DataLayout {
  std::vector<std::string> dataDirectories;
  std::string playerDirectory;
  std::vector<std::string> unwritableDirectories;
};
void SetDataLayout(DataLayout layout);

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

// Closes every file and puts every setting above back to its start.
void ResetDos();

// What the DOS knows of the program it runs, set once at start-up and kept
// over ResetDos: the file whose directory is the program's data directory
// (the only place where a missing file is made on the host, as the program
// expects of its own directory), and the files it keeps from run to run.
void SetDataMarker(const std::string& dosName);
const std::string& DataMarker();
void SetKeptFiles(std::vector<std::string> dosNames);

// Kept files as a run opens them: a replay follows their bytes. The first
// open of each in a run shows its bytes as the run found them.
bool IsKeptFile(std::string_view dosName);
// Told the name (as the program spelled it) and bytes of each kept file at
// its first open in a run.
using KeptFileObserver = void (*)(const std::string& name,
                                  const std::vector<std::uint8_t>& bytes);
void ObserveKeptFiles(KeptFileObserver observer);
// The bytes now in the kept file of this name (case-insensitive), through
// the DOS path under which the program last opened it; false when it has
// not been opened since the last ResetDos.
bool ReadKeptFile(std::string_view name, std::vector<std::uint8_t>& bytes);

// A host that keeps the kept files in a store of its own, shared with other
// running copies (the page keeps them in the browser's storage), follows
// each use of one: it brings in what the store holds now before an open
// resolves the file, and again when a lock is taken on it (holding the
// store for this copy until the file is closed); it stores the file when a
// handle that locked or wrote it closes, and around a replace. Kept over
// ResetDos; null (the default) keeps the files on the disk alone.
class KeptFileKeeper {
 public:
  virtual ~KeptFileKeeper() = default;
  virtual void BringIn(bool hold) = 0;
  virtual void Store() = 0;
};
void SetKeptFileKeeper(KeptFileKeeper* keeper);

}  // namespace pc
