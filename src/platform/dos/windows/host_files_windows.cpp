// The host's files on Windows: drive letters and UNC shares, UTF-16 names
// through the wide calls, whole-file replacement by a rename that
// overwrites, and the lock as a byte-range lock past any data.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cwctype>
#include <vector>

#include "platform/dos/host_files.h"
#include "platform/system/win32.h"

namespace pc::host_files {
namespace {

using host::os::Narrow;
using host::os::Wide;

// The lock covers one byte far beyond the end of any file the game keeps:
// Windows' locks are mandatory, and one over the data would make the other
// opens' reads and writes fail instead of waiting for the lock alone.
constexpr DWORD kLockOffsetHigh = 0x40000000;

// Windows 10's rename that replaces a file other handles still have open,
// as POSIX's does; the SDK names it, mingw-w64's headers do not yet.
constexpr int kFileRenameInfoEx = 22;
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;

// The opens share everything, so that the game's other handles, a second
// copy of the game and a replacement all get through; the lock is what
// keeps two copies apart.
constexpr DWORD kShareAll =
    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

Error ErrorOf(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return Error::None;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
      return Error::Missing;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_NOT_READY:
      return Error::Denied;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return Error::Exists;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
      return Error::Full;
    default:
      return Error::Other;
  }
}

void Tell(Error* out, Error error) {
  if (out != nullptr) *out = error;
}

HANDLE Handle(const File& file) {
  return reinterpret_cast<HANDLE>(file.Native());
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsNameLink(DWORD attributes, DWORD tag) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
         (tag == IO_REPARSE_TAG_SYMLINK || tag == IO_REPARSE_TAG_MOUNT_POINT);
}

Kind KindOf(DWORD attributes, DWORD tag) {
  if (IsNameLink(attributes, tag)) return Kind::Link;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return Kind::Directory;
  if (attributes & FILE_ATTRIBUTE_DEVICE) return Kind::Other;
  return Kind::Regular;
}

// Opens the entry itself for its attributes alone: directories too, and
// with `followLinks` false a link rather than what it points to.
HANDLE OpenEntry(const std::string& path, bool followLinks) {
  DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;
  if (!followLinks) flags |= FILE_FLAG_OPEN_REPARSE_POINT;
  return CreateFileW(Wide(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll,
                     nullptr, OPEN_EXISTING, flags, nullptr);
}

Identity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) |
              info.nFileIndexLow};
}

// The path GetFinalPathNameByHandleW gives, without the prefix "\\?\"
// that it starts with ("\\?\UNC\server\share" is "\\server\share").
std::string FinalPathOf(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(
        handle, path.data(), static_cast<DWORD>(path.size()),
        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(n + 1);
  }
  if (path.starts_with(L"\\\\?\\UNC\\"))
    path = L"\\\\" + path.substr(8);
  else if (path.starts_with(L"\\\\?\\"))
    path = path.substr(4);
  return Narrow(path);
}

std::string ParentOf(const std::string& path) {
  std::size_t cut = path.size();
  while (cut > RootLength(path) && !IsSeparator(path[cut - 1])) --cut;
  if (cut == 0) return ".";
  if (cut > RootLength(path)) --cut;
  return path.substr(0, cut);
}

std::string BaseNameOf(const std::string& path) {
  std::size_t cut = path.size();
  while (cut > 0 && !IsSeparator(path[cut - 1]) && path[cut - 1] != ':') --cut;
  return path.substr(cut);
}

std::string Join(const std::string& directory, const std::string& name) {
  if (directory.empty() || IsSeparator(directory.back()))
    return directory + name;
  return directory + Separator() + name;
}

bool WriteAll(HANDLE file, std::int64_t offset, const void* bytes,
              std::size_t n) {
  const auto* from = static_cast<const char*>(bytes);
  while (n > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(n, 1 << 30));
    DWORD written = 0;
    if (!WriteFile(file, from, chunk, &written, &at) || written == 0)
      return false;
    from += written;
    n -= written;
    offset += written;
  }
  return true;
}

// Renames `from` over `to` while other handles (the game's own, a second
// copy's) may have `to` open: the classic rename refuses that, Windows 10's
// POSIX rename does not.
bool RenameOver(const std::wstring& from, const std::wstring& to) {
  if (MoveFileExW(from.c_str(), to.c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return true;
  const DWORD refused = GetLastError();
  if (refused != ERROR_ACCESS_DENIED && refused != ERROR_SHARING_VIOLATION)
    return false;
  const HANDLE source =
      CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (source == INVALID_HANDLE_VALUE) {
    SetLastError(refused);
    return false;
  }
  // FILE_RENAME_INFO with its first member read as the flags, as the
  // extended form lays it out.
  std::vector<unsigned char> info(sizeof(FILE_RENAME_INFO) +
                                  to.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(info.data());
  const DWORD flags = kRenameReplaceIfExists | kRenamePosixSemantics;
  std::memcpy(rename, &flags, sizeof flags);
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, to.c_str(), rename->FileNameLength);
  const bool renamed =
      SetFileInformationByHandle(
          source, static_cast<FILE_INFO_BY_HANDLE_CLASS>(kFileRenameInfoEx),
          rename, static_cast<DWORD>(info.size())) != 0;
  CloseHandle(source);
  if (renamed) return true;
  // Without that rename (before Windows 10, or under Wine), the old file's
  // name moves aside while its handles, which share deletion, stay open,
  // and the new one takes it: not one step, but the old file stays whole
  // until then.
  if (ReplaceFileW(to.c_str(), from.c_str(), nullptr,
                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr))
    return true;
  SetLastError(refused);
  return false;
}

// Makes the names of replacement files unique within the process.
unsigned replacementSerial = 0;

}  // namespace

// "C:\", "\\server\share\" and a path that starts at the current drive's
// root ("\games") are rooted; "C:games" is not.
std::size_t RootLength(std::string_view path) {
  if (path.size() >= 3 && IsLetter(path[0]) && path[1] == ':' &&
      IsSeparator(path[2]))
    return 3;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    std::size_t end = 2;
    for (int part = 0; part < 2 && end < path.size(); ++part) {
      while (end < path.size() && !IsSeparator(path[end])) ++end;
      if (end < path.size()) ++end;
    }
    return end;
  }
  return !path.empty() && IsSeparator(path[0]) ? 1 : 0;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Separator() { return '\\'; }

Status StatusOf(const std::string& path, bool followLinks) {
  Status status;
  if (path.empty()) return status;
  const HANDLE entry = OpenEntry(path, followLinks);
  if (entry == INVALID_HANDLE_VALUE) {
    // A file that another program opened without sharing (the system's
    // page file, say) still shows its attributes.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data))
      return status;
    status.kind = KindOf(data.dwFileAttributes, 0);
    status.size = (static_cast<std::int64_t>(data.nFileSizeHigh) << 32) |
                  data.nFileSizeLow;
    return status;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (GetFileInformationByHandle(entry, &info)) {
    GetFileInformationByHandleEx(entry, FileAttributeTagInfo, &tag, sizeof tag);
    status.kind = GetFileType(entry) == FILE_TYPE_DISK
                      ? KindOf(info.dwFileAttributes, tag.ReparseTag)
                      : Kind::Other;
    status.size = (static_cast<std::int64_t>(info.nFileSizeHigh) << 32) |
                  info.nFileSizeLow;
    status.identity = IdentityOf(info);
  }
  CloseHandle(entry);
  return status;
}

// Windows keeps a link's text in a reparse buffer that mingw-w64's headers
// do not describe; where it leads, as a whole path, serves the callers as
// well, who take an absolute target as it stands.
std::string LinkTarget(const std::string& path) {
  if (StatusOf(path, false).kind != Kind::Link) return "";
  return RealPath(path);
}

std::string RealPath(const std::string& path) {
  if (path.empty()) return "";
  const HANDLE entry = OpenEntry(path, true);
  if (entry == INVALID_HANDLE_VALUE) return "";
  std::string real = FinalPathOf(entry);
  CloseHandle(entry);
  return real;
}

std::string CurrentDirectory() {
  const DWORD n = GetCurrentDirectoryW(0, nullptr);
  if (n == 0) return "";
  std::wstring directory(n, L'\0');
  const DWORD got = GetCurrentDirectoryW(n, directory.data());
  if (got == 0 || got >= n) return "";
  directory.resize(got);
  return Narrow(directory);
}

std::string ProgramFile() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(),
                                       static_cast<DWORD>(path.size()));
    if (n == 0) return "";
    if (n < path.size()) {
      path.resize(n);
      return Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

// Whether this process's token may add files to the directory and remove
// them, as the directory's access list says, on a volume that takes writes.
bool IsWritableDirectory(const std::string& directory) {
  const std::wstring name = Wide(directory);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return false;
  std::array<wchar_t, MAX_PATH + 1> volume{};
  DWORD volumeFlags = 0;
  if (GetVolumePathNameW(name.c_str(), volume.data(),
                         static_cast<DWORD>(volume.size())) &&
      GetVolumeInformationW(volume.data(), nullptr, 0, nullptr, nullptr,
                            &volumeFlags, nullptr, 0) &&
      (volumeFlags & FILE_READ_ONLY_VOLUME))
    return false;
  constexpr SECURITY_INFORMATION kWhat = OWNER_SECURITY_INFORMATION |
                                         GROUP_SECURITY_INFORMATION |
                                         DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  GetFileSecurityW(name.c_str(), kWhat, nullptr, 0, &needed);
  std::vector<unsigned char> descriptor(needed);
  if (needed == 0 || !GetFileSecurityW(name.c_str(), kWhat, descriptor.data(),
                                       needed, &needed))
    return true;  // no access list to read: the write itself will tell
  HANDLE process = nullptr, token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY,
                        &process))
    return true;
  const bool duplicated =
      DuplicateToken(process, SecurityImpersonation, &token) != 0;
  CloseHandle(process);
  if (!duplicated) return true;
  GENERIC_MAPPING mapping = {FILE_GENERIC_READ, FILE_GENERIC_WRITE,
                             FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  DWORD wanted = FILE_ADD_FILE | FILE_DELETE_CHILD | FILE_TRAVERSE;
  MapGenericMask(&wanted, &mapping);
  PRIVILEGE_SET privileges{};
  DWORD privilegesSize = sizeof privileges;
  DWORD granted = 0;
  BOOL allowed = FALSE;
  const BOOL checked =
      AccessCheck(descriptor.data(), token, wanted, &mapping, &privileges,
                  &privilegesSize, &granted, &allowed);
  CloseHandle(token);
  return !checked || allowed;
}

// The new directory takes the access list its parent hands down; below the
// player's profile that is the player's alone.
Error MakeDirectory(const std::string& path) {
  return CreateDirectoryW(Wide(path).c_str(), nullptr)
             ? Error::None
             : ErrorOf(GetLastError());
}

std::string MakeTemporaryDirectory(std::string_view prefix) {
  std::array<wchar_t, MAX_PATH + 1> base{};
  const DWORD length =
      GetTempPathW(static_cast<DWORD>(base.size()), base.data());
  if (length == 0 || length >= base.size()) return "";
  const std::wstring start =
      std::wstring(base.data(), length) + Wide(std::string(prefix)) + L"-";
  unsigned long long seed = GetTickCount64() ^ GetCurrentProcessId();
  for (int attempt = 0; attempt < 100; ++attempt) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    const std::wstring path = start + std::to_wstring(seed >> 40);
    if (CreateDirectoryW(path.c_str(), nullptr)) return Narrow(path);
    if (GetLastError() != ERROR_ALREADY_EXISTS) return "";
  }
  return "";
}

bool ListDirectory(const std::string& directory, std::vector<Entry>& entries) {
  entries.clear();
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileExW(
      Wide(Join(directory, "*")).c_str(), FindExInfoBasic, &found,
      FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (search == INVALID_HANDLE_VALUE)
    return GetLastError() == ERROR_FILE_NOT_FOUND;
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({Narrow(found.cFileName),
                       KindOf(found.dwFileAttributes, found.dwReserved0)});
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return true;
}

FileSystem FileSystemOf(const std::string& directory) {
  std::array<wchar_t, MAX_PATH + 1> volume{};
  if (!GetVolumePathNameW(Wide(directory).c_str(), volume.data(),
                          static_cast<DWORD>(volume.size())))
    return FileSystem::Unknown;
  switch (GetDriveTypeW(volume.data())) {
    case DRIVE_FIXED:
    case DRIVE_REMOVABLE:
    case DRIVE_CDROM:
    case DRIVE_RAMDISK:
      return FileSystem::Local;
    case DRIVE_REMOTE:
      return FileSystem::Network;
    default:
      return FileSystem::Unknown;
  }
}

// The system's own trees at a drive's root: Windows itself, and the
// recycle bin and restore points that hold only the system's copies.
bool IsSystemTree(const std::string& directory) {
  const std::size_t root = RootLength(directory);
  if (root == 0 || root == directory.size()) return false;
  std::wstring name = Wide(directory.substr(root));
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
  static const std::array<std::wstring, 3> kSystemTrees = {
      L"windows", L"$recycle.bin", L"system volume information"};
  return std::find(kSystemTrees.begin(), kSystemTrees.end(), name) !=
         kSystemTrees.end();
}

Error Remove(const std::string& path) {
  const Status status = StatusOf(path, false);
  if (status.kind == Kind::Missing) return Error::Missing;
  if (status.kind == Kind::Directory) return Error::NotAFile;
  // A link to a directory is itself a directory entry to Windows.
  const std::wstring name = Wide(path);
  if (status.kind == Kind::Link &&
      (GetFileAttributesW(name.c_str()) & FILE_ATTRIBUTE_DIRECTORY))
    return RemoveDirectoryW(name.c_str()) ? Error::None
                                          : ErrorOf(GetLastError());
  return DeleteFileW(name.c_str()) ? Error::None : ErrorOf(GetLastError());
}

// The new bytes go to a file beside the old one, reach the disk, and take
// its name by a rename that overwrites and returns once the rename is on the
// disk too. A read-only file stays as it is, as Windows means it to.
Error ReplaceWhole(const std::string& path, const void* bytes, std::size_t n) {
  const std::wstring target = Wide(path);
  const DWORD existing = GetFileAttributesW(target.c_str());
  if (existing != INVALID_FILE_ATTRIBUTES &&
      (existing & FILE_ATTRIBUTE_READONLY))
    return Error::Denied;
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE;
       ++attempt) {
    temporary = Wide(
        Join(ParentOf(path), "." + BaseNameOf(path) + "." +
                                 std::to_string(GetCurrentProcessId()) + "." +
                                 std::to_string(++replacementSerial) + ".tmp"));
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      break;
  }
  if (file == INVALID_HANDLE_VALUE) return ErrorOf(GetLastError());
  DWORD error = ERROR_SUCCESS;
  if (!WriteAll(file, 0, bytes, n) || !FlushFileBuffers(file))
    error = GetLastError();
  CloseHandle(file);
  if (error == ERROR_SUCCESS && existing != INVALID_FILE_ATTRIBUTES)
    SetFileAttributesW(temporary.c_str(), existing & (FILE_ATTRIBUTE_HIDDEN |
                                                      FILE_ATTRIBUTE_SYSTEM |
                                                      FILE_ATTRIBUTE_ARCHIVE));
  if (error == ERROR_SUCCESS && !RenameOver(temporary, target))
    error = GetLastError();
  if (error != ERROR_SUCCESS) {
    DeleteFileW(temporary.c_str());
    return ErrorOf(error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error);
  }
  return Error::None;
}

File Open(const std::string& path, Access access, Creation creation,
          Error* error) {
  const DWORD wanted = access == Access::Read    ? GENERIC_READ
                       : access == Access::Write ? GENERIC_WRITE
                                                 : GENERIC_READ | GENERIC_WRITE;
  const DWORD disposition = creation == Creation::Existing    ? OPEN_EXISTING
                            : creation == Creation::IfMissing ? OPEN_ALWAYS
                                                              : CREATE_NEW;
  const std::wstring name = Wide(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    Tell(error, creation == Creation::New ? Error::Exists : Error::NotAFile);
    return File();
  }
  const HANDLE file = CreateFileW(name.c_str(), wanted, kShareAll, nullptr,
                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    Tell(error, ErrorOf(GetLastError()));
    return File();
  }
  // A device's name (CON, NUL, a pipe) opens the device, not a file.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    Tell(error, Error::NotAFile);
    return File();
  }
  Tell(error, Error::None);
  return File(reinterpret_cast<std::intptr_t>(file));
}

void File::Close() {
  if (native_ == kClosed) return;
  CloseHandle(Handle(*this));
  native_ = kClosed;
}

std::size_t File::ReadAt(std::int64_t offset, void* buffer,
                         std::size_t n) const {
  if (!IsOpen() || offset < 0) return 0;
  auto* to = static_cast<char*>(buffer);
  std::size_t total = 0;
  while (total < n) {
    const std::int64_t at = offset + static_cast<std::int64_t>(total);
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(at);
    position.OffsetHigh = static_cast<DWORD>(at >> 32);
    const DWORD chunk =
        static_cast<DWORD>(std::min<std::size_t>(n - total, 1 << 30));
    DWORD got = 0;
    if (!ReadFile(Handle(*this), to + total, chunk, &got, &position) ||
        got == 0)
      break;
    total += got;
  }
  return total;
}

bool File::WriteAt(std::int64_t offset, const void* bytes,
                   std::size_t n) const {
  return IsOpen() && offset >= 0 && WriteAll(Handle(*this), offset, bytes, n);
}

bool File::Flush() const {
  if (!IsOpen()) return false;
  if (FlushFileBuffers(Handle(*this))) return true;
  const DWORD error = GetLastError();
  return error == ERROR_INVALID_FUNCTION || error == ERROR_INVALID_HANDLE;
}

std::int64_t File::Size() const {
  LARGE_INTEGER size{};
  return IsOpen() && GetFileSizeEx(Handle(*this), &size) ? size.QuadPart : 0;
}

Identity File::Id() const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!IsOpen() || !GetFileInformationByHandle(Handle(*this), &info)) return {};
  return IdentityOf(info);
}

LockResult File::TryLock() const {
  if (!IsOpen()) return LockResult::Failed;
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  if (LockFileEx(Handle(*this),
                 LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                 &at))
    return LockResult::Taken;
  const DWORD error = GetLastError();
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING
             ? LockResult::Busy
             : LockResult::Failed;
}

void File::Unlock() const {
  if (!IsOpen()) return;
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  UnlockFileEx(Handle(*this), 0, 1, 0, &at);
}

}  // namespace pc::host_files
