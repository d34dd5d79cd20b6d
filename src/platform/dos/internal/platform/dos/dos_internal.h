// What the parts of the machine's DOS share: its settings, the path
// mapping, files that live only in memory, and the host file helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/host_files.h"

namespace pc::dos {

struct Settings {
  std::string driveRoot;
  std::string currentDirectory;
  std::vector<std::string> dataDirectories;
  std::string overlayDirectory;
  bool wideSearch = true;
  std::vector<std::string> unwritableDirectories;
  std::optional<std::string> listing;
  std::int64_t lockWaitMicros = 1000000;
};
Settings& CurrentSettings();

// Paths. Host paths are split and joined as the host spells them (see
// host_files.h), DOS paths at '\\' and '/'.
bool EqualNoCase(std::string_view a, std::string_view b);
// Applies the components of a relative path, split at '\\' and '/', to
// `parts`: ".." drops the last one, "." and empty ones change nothing.
void AppendComponents(std::string_view path, std::vector<std::string>& parts);
std::string JoinHost(const std::string& directory, std::string_view name);
std::string HostParent(const std::string& path);
std::string HostBaseName(const std::string& path);
// The components of a host path below its root.
std::vector<std::string> SplitHost(const std::string& path);
// The root of a host path ("/", "Z:\\"), "" for a relative one.
std::string HostRoot(const std::string& path);
// A host path as the host spells it after links, so that paths compare as
// the files they name; the path itself when it cannot be resolved.
std::string Canonical(const std::string& path);
// The entry of `directory` named `name`: the exact name when it exists,
// else the first name in sorted order that differs only in case; "" when
// there is none. `seenKind`, when given, gets the kind of the entry itself
// (not following a link), or Missing when it was found only in a listing.
std::string FindEntryNoCase(const std::string& directory, std::string_view name,
                            host_files::Kind* seenKind = nullptr);

// A DOS file path resolved against the host: the existing directory that
// holds it and the file's name there (the host's spelling when it exists).
struct HostFile {
  std::string directory;
  std::string name;
  std::string Path() const { return JoinHost(directory, name); }
};
// `seenKind`, when given, gets the file's kind as the walk saw it (not
// following a link), or Missing when it did not look at the file itself.
std::optional<HostFile> ResolveFile(std::string_view dosPath,
                                    host_files::Kind* seenKind = nullptr);
std::optional<std::string> ResolveDirectory(std::string_view dosPath);
std::string ToDosPath(const std::string& hostPath);
bool IsBelow(const std::string& path, const std::string& directory);

// Files that exist only in the DOS layer: a directory listing that the
// shell wrote, or a file that an open created where its directory could not
// take it (`virtualCreation`, until it reaches the disk or the overlay on its
// first write).
struct MemoryFile {
  HostFile place;
  std::string bytes;
  bool virtualCreation = false;
};
std::shared_ptr<MemoryFile> FindMemoryFile(const HostFile& place);
std::shared_ptr<MemoryFile> AddMemoryFile(const HostFile& place,
                                          bool virtualCreation);
void RemoveMemoryFile(const std::shared_ptr<MemoryFile>& file);
void CloseAllFiles();

// Every open reports here, for the kept files' record; a reset forgets it.
void NoteFileOpened(std::string_view dosPath, int handle);
void ForgetOpenedKeptFiles();
// The host's keeper of the kept files, or null; none while a replay check
// reads a kept file back.
KeptFileKeeper* KeeperFor(std::string_view dosPath);
// The host spellings of names found so far.
void ForgetSpellings();
bool IsMarkedUnwritable(const std::string& directory);
// The overlay directory for files of `directory`, created when `create`;
// "" when there is none or `directory` is the overlay itself.
std::string OverlayFor(const std::string& directory, bool create);
// Follows a chain of symbolic links to the path a write must replace.
std::string FinalTarget(const std::string& path);

// The listing of "DIR <name> /S /B" below a host directory: full host
// paths, the known data directories first.
std::vector<std::string> FindFilesBelow(const std::string& root,
                                        const std::string& name,
                                        bool recursive);

}  // namespace pc::dos
