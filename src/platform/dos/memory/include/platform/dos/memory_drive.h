// A drive that lives in memory, as the host files of the programs that link
// host_files_memory.cpp: the fuzz targets, which must not wait on a disk,
// and the tests that hold the DOS module to the host files' contract on a
// host that is not POSIX. Its paths are rooted at "M:\" and take '\' or '/'
// between components; names are kept as written and compared exactly, as a
// POSIX host does. It has no links. These calls set it up and look at it
// from outside the DOS module; each takes a full path or one relative to
// the root.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::memory_drive {

// "M:\".
const std::string& Root();
// The full path of `relative` ("games/SCORES" is "M:\games\SCORES").
std::string Path(std::string_view relative);

// Empties the drive and lifts its limits; the current directory is the
// root. Files still open keep their bytes, as files whose names are gone.
void Clear();
void SetCurrentDirectory(std::string_view path);

// Writes a whole file, its directories made as needed.
void Write(std::string_view path, std::string_view bytes);
// A file's bytes, nullopt when there is no file of that name.
std::optional<std::string> Read(std::string_view path);
bool Exists(std::string_view path);
void MakeDirectory(std::string_view path);
// The names in a directory, sorted; empty when there is none.
std::vector<std::string> List(std::string_view directory);

// A read-only directory takes no new, replaced or removed entries; a
// read-only file opens for reading alone, and a file that replaces it is
// read-only too, as permissions are kept on a POSIX host.
void SetReadOnly(std::string_view path, bool readOnly);
// How many bytes the drive's files may hold together (a full disk);
// nullopt for no limit.
void SetCapacity(std::optional<std::size_t> bytes);

}  // namespace pc::memory_drive
