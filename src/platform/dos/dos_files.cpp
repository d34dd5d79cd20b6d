// The machine's DOS files: numbered handles over host files, over files that
// live only in memory, and over the player's overlay copies of files that a
// read-only data directory cannot take.
#include <algorithm>
#include <array>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace pc {
namespace dos {
namespace {

namespace hf = host_files;

constexpr int kMaxHandles = 64;
constexpr std::int64_t kMaxMemoryFileBytes = 64 << 20;

struct Handle {
  bool inUse = false;
  FileMode mode = FileMode::Input;
  HostFile place;
  hf::File file;
  bool writable = false;
  std::shared_ptr<MemoryFile> memory;
  bool locked = false;
  std::int64_t linePosition = 0;
  // A kept file whose store the host keeps: whether this handle holds it
  // (took a lock) or wrote the file, so that its close stores the file.
  KeptFileKeeper* keeper = nullptr;
  bool holdsStore = false;
  bool wrote = false;
};

std::array<Handle, kMaxHandles + 1> handles;
std::vector<std::shared_ptr<MemoryFile>> memoryFiles;

Handle* Find(int number) {
  if (number < 1 || static_cast<std::size_t>(number) >= handles.size())
    return nullptr;
  Handle& handle = handles[static_cast<std::size_t>(number)];
  return handle.inUse ? &handle : nullptr;
}

bool IsRegularFile(const std::string& path) {
  return hf::StatusOf(path, true).kind == hf::Kind::Regular;
}

bool DirectoryWritable(const std::string& directory) {
  return !IsMarkedUnwritable(directory) && hf::IsWritableDirectory(directory);
}

// Whether the file can be created, written and replaced where it lies. A
// directory that cannot be written sends all of its files' changes to the
// overlay, so that they never split between the two places.
bool RealLocationWritable(const HostFile& place) {
  if (!DirectoryWritable(place.directory)) return false;
  const std::string path = place.Path();
  if (!IsRegularFile(path)) return true;
  hf::Error error = hf::Error::None;
  return hf::Open(path, hf::Access::Write, hf::Creation::Existing, &error)
             .IsOpen() ||
         error != hf::Error::Denied;
}

// The player's copy of a file, "" when there is none.
std::string OverlayCopy(const HostFile& place) {
  const std::string overlay = OverlayFor(place.directory, false);
  if (overlay.empty()) return "";
  const std::string name = FindEntryNoCase(overlay, place.name);
  if (name.empty()) return "";
  const std::string path = JoinHost(overlay, name);
  return IsRegularFile(path) ? path : "";
}

std::string OverlayTarget(const HostFile& place) {
  const std::string overlay = OverlayFor(place.directory, true);
  if (overlay.empty()) return "";
  const std::string name = FindEntryNoCase(overlay, place.name);
  return JoinHost(overlay, name.empty() ? place.name : name);
}

// The host file that opens of this place see: the player's copy when the
// file cannot be written where it lies, else the file itself.
std::string VisiblePath(const HostFile& place) {
  const std::string copy = OverlayCopy(place);
  if (!copy.empty() && !RealLocationWritable(place)) return copy;
  return place.Path();
}

bool OpenOnHost(Handle& handle, const std::string& path, bool mayWrite) {
  if (handle.mode != FileMode::Input && mayWrite) {
    hf::Error error = hf::Error::None;
    handle.file =
        hf::Open(path, hf::Access::ReadWrite, hf::Creation::Existing, &error);
    if (handle.file.IsOpen()) {
      handle.writable = true;
      return true;
    }
    if (error != hf::Error::Denied) return false;
  }
  handle.file = hf::Open(path, hf::Access::Read, hf::Creation::Existing);
  handle.writable = false;
  return handle.file.IsOpen();
}

// DOS makes a missing file, empty, where it is named; here that happens on
// the host only in the program's data directory (where its marker lies), so
// that an open elsewhere (the start-up's look for the marker in the starting
// directory) writes nothing there. Any other directory, one that cannot take
// the file, or a dangling link in its place keeps the new file in memory until
// its first write.
bool CreateOnHost(Handle& handle) {
  if (!DirectoryWritable(handle.place.directory) || DataMarker().empty() ||
      FindEntryNoCase(handle.place.directory, DataMarker()).empty())
    return false;
  handle.file =
      hf::Open(handle.place.Path(), hf::Access::ReadWrite, hf::Creation::New);
  handle.writable = handle.file.IsOpen();
  return handle.writable;
}

// Waits a bounded time for a lock that another copy of the game holds. The
// wait runs on the machine clock, which the host paces, so that a headless
// run waits alike every time.
constexpr std::int64_t kLockRetryMicros = 5000;

bool AcquireLock(const hf::File& file) {
  const std::int64_t deadline =
      host::NowMicros() + CurrentSettings().lockWaitMicros;
  int repeats = 0;
  while (true) {
    const hf::LockResult result = file.TryLock();
    if (result == hf::LockResult::Taken) return true;
    if (result == hf::LockResult::Failed) return false;
    const std::int64_t now = host::NowMicros();
    if (now >= deadline) return false;
    host::Wait(host::WaitKind::Device,
               std::min(deadline, now + kLockRetryMicros), repeats++);
  }
}

bool TakeLock(const Handle& handle) {
  return !handle.locked || !handle.file.IsOpen() || AcquireLock(handle.file);
}

// A host that lets a write fail where it said it could be made gets the
// overlay for that directory from now on.
void MarkUnwritable(const std::string& directory) {
  CurrentSettings().unwritableDirectories.push_back(directory);
}

// Moves every handle of a memory file onto the host file that replaced it.
void Rebind(const std::shared_ptr<MemoryFile>& file, const std::string& path) {
  for (Handle& handle : handles) {
    if (!handle.inUse || handle.memory != file) continue;
    handle.memory.reset();
    if (OpenOnHost(handle, path, true)) TakeLock(handle);
  }
}

// Moves every handle open on the host file `replaced` onto the file that now
// holds its name, so that a handle sees what a replace wrote as it would on
// DOS, where the replace writes the same file.
void RebindReplaced(const hf::Identity& replaced, const std::string& path) {
  for (Handle& handle : handles) {
    if (!handle.inUse || !handle.file.IsOpen() || handle.file.Id() != replaced)
      continue;
    handle.file.Close();
    if (OpenOnHost(handle, path, true)) TakeLock(handle);
  }
}

// Gives a file that an open created its place on the host, in the player's
// overlay when its directory cannot be written.
void Materialise(const std::shared_ptr<MemoryFile>& file) {
  std::string path = file->place.Path();
  bool made = false;
  if (!IsMarkedUnwritable(file->place.directory)) {
    hf::Error error = hf::Error::None;
    made =
        hf::Open(path, hf::Access::ReadWrite, hf::Creation::IfMissing, &error)
            .IsOpen();
    if (!made && error != hf::Error::Denied) return;
    if (!made) MarkUnwritable(file->place.directory);
  }
  if (!made) {
    path = OverlayTarget(file->place);
    if (path.empty() ||
        !hf::Open(path, hf::Access::ReadWrite, hf::Creation::IfMissing)
             .IsOpen())
      return;
  }
  RemoveMemoryFile(file);
  Rebind(file, path);
}

bool SameFile(const hf::File& file, const std::string& path) {
  const hf::Status named = hf::StatusOf(path, true);
  return named.kind != hf::Kind::Missing && file.Id() == named.identity;
}

std::string ReadWhole(const hf::File& file) {
  std::string bytes;
  std::array<char, 65536> chunk{};
  std::int64_t offset = 0;
  while (true) {
    const std::size_t got = file.ReadAt(offset, chunk.data(), chunk.size());
    if (got == 0) break;
    bytes.append(chunk.data(), got);
    offset += static_cast<std::int64_t>(got);
  }
  return bytes;
}

// A write to a file that cannot be written where it lies goes to the
// player's copy, made first from the whole file so that nothing is lost.
// Every handle reading the same file follows it there.
bool CopyOnWrite(Handle& handle) {
  std::string target = OverlayCopy(handle.place);
  if (target.empty()) {
    target = OverlayTarget(handle.place);
    if (target.empty()) return false;
    const std::string bytes = ReadWhole(handle.file);
    if (hf::ReplaceWhole(FinalTarget(target), bytes.data(), bytes.size()) !=
        hf::Error::None)
      return false;
  } else if (SameFile(handle.file, target)) {
    return false;
  }
  const hf::Identity source = handle.file.Id();
  for (Handle& other : handles) {
    if (!other.inUse || !other.file.IsOpen() || other.writable ||
        other.file.Id() != source)
      continue;
    hf::File copy =
        hf::Open(target,
                 other.mode == FileMode::Input ? hf::Access::Read
                                               : hf::Access::ReadWrite,
                 hf::Creation::Existing);
    if (!copy.IsOpen()) continue;
    other.file = std::move(copy);
    other.writable = other.mode != FileMode::Input;
    other.place = handle.place;
    if (!TakeLock(other) && &other == &handle) return false;
  }
  return handle.writable;
}

std::size_t ReadRaw(const Handle& handle, std::int64_t offset, char* buffer,
                    std::size_t n) {
  if (offset < 0) return 0;
  if (handle.memory) {
    const std::string& bytes = handle.memory->bytes;
    if (offset >= static_cast<std::int64_t>(bytes.size())) return 0;
    const std::size_t from = static_cast<std::size_t>(offset);
    const std::size_t count = std::min(n, bytes.size() - from);
    std::memcpy(buffer, bytes.data() + from, count);
    return count;
  }
  return handle.file.ReadAt(offset, buffer, n);
}

}  // namespace

std::shared_ptr<MemoryFile> FindMemoryFile(const HostFile& place) {
  for (const auto& file : memoryFiles)
    if (file->place.directory == place.directory &&
        EqualNoCase(file->place.name, place.name))
      return file;
  return nullptr;
}

std::shared_ptr<MemoryFile> AddMemoryFile(const HostFile& place,
                                          bool virtualCreation) {
  if (auto old = FindMemoryFile(place)) RemoveMemoryFile(old);
  auto file = std::make_shared<MemoryFile>();
  file->place = place;
  file->virtualCreation = virtualCreation;
  memoryFiles.push_back(file);
  return file;
}

void RemoveMemoryFile(const std::shared_ptr<MemoryFile>& file) {
  std::erase(memoryFiles, file);
  // A handle still open on it keeps the bytes, as an open file outlives
  // its name, but it never reaches the disk any more.
  file->virtualCreation = false;
}

void CloseAllFiles() {
  for (int number = 1; number <= kMaxHandles; ++number) CloseFile(number);
  memoryFiles.clear();
}

}  // namespace dos

int OpenFile(std::string_view dosPath, FileMode mode) {
  using namespace dos;
  KeptFileKeeper* keeper = KeeperFor(dosPath);
  if (keeper != nullptr) keeper->BringIn(false);
  hf::Kind seenKind = hf::Kind::Missing;
  const auto place = ResolveFile(dosPath, &seenKind);
  if (!place) return 0;
  int number = 1;
  while (number <= kMaxHandles && handles[number].inUse) ++number;
  if (number > kMaxHandles) return 0;
  Handle handle;
  handle.mode = mode;
  handle.place = *place;
  handle.keeper = keeper;
  if (auto memory = FindMemoryFile(*place)) {
    handle.memory = memory;
  } else {
    const std::string path = VisiblePath(*place);
    // The walk's look at the file itself needs no second one.
    const bool sawRegular =
        seenKind == hf::Kind::Regular && path == place->Path();
    if (sawRegular || IsRegularFile(path)) {
      // A file in a directory that cannot be written is only read there;
      // its first write copies it to the overlay.
      const bool mayWrite =
          path != place->Path() || DirectoryWritable(place->directory);
      if (!OpenOnHost(handle, path, mayWrite)) return 0;
    } else {
      // Something that is not a file stands there.
      if (mode == FileMode::Input ||
          hf::StatusOf(path, true).kind != hf::Kind::Missing)
        return 0;
      if (!CreateOnHost(handle)) handle.memory = AddMemoryFile(*place, true);
    }
  }
  handle.inUse = true;
  handles[number] = std::move(handle);
  dos::NoteFileOpened(dosPath, number);
  return number;
}

std::int64_t FileLength(int number) {
  const dos::Handle* handle = dos::Find(number);
  if (handle == nullptr) return 0;
  if (handle->memory)
    return static_cast<std::int64_t>(handle->memory->bytes.size());
  return handle->file.Size();
}

std::size_t ReadFileAt(int number, std::int64_t offset, void* buffer,
                       std::size_t n) {
  std::memset(buffer, 0, n);
  const dos::Handle* handle = dos::Find(number);
  if (handle == nullptr) return 0;
  return dos::ReadRaw(*handle, offset, static_cast<char*>(buffer), n);
}

bool WriteFileAt(int number, std::int64_t offset, const void* buffer,
                 std::size_t n) {
  dos::Handle* handle = dos::Find(number);
  if (handle == nullptr || handle->mode == FileMode::Input || offset < 0)
    return false;
  if (n == 0) return true;
  if (handle->memory && handle->memory->virtualCreation) {
    // A copy: the handle lets go of the memory file as it moves.
    const std::shared_ptr<dos::MemoryFile> file = handle->memory;
    dos::Materialise(file);
    if (handle->memory) return false;
  }
  if (handle->memory) {
    if (offset > dos::kMaxMemoryFileBytes ||
        n > static_cast<std::size_t>(dos::kMaxMemoryFileBytes - offset))
      return false;
    std::string& bytes = handle->memory->bytes;
    const auto from = static_cast<std::size_t>(offset);
    if (bytes.size() < from + n) bytes.resize(from + n, '\0');
    std::memcpy(bytes.data() + from, buffer, n);
    return true;
  }
  if (!handle->writable && !dos::CopyOnWrite(*handle)) return false;
  if (!handle->file.WriteAt(offset, buffer, n)) return false;
  handle->wrote = true;
  return handle->file.Flush();
}

bool ReadLine(int number, std::string& line) {
  line.clear();
  dos::Handle* handle = dos::Find(number);
  if (handle == nullptr) return false;
  // Lines are short: a chunk of a few of them at a time, so that reading a
  // file line by line copies each byte about once rather than the rest of
  // the file for every line.
  std::array<char, 256> chunk{};
  std::int64_t position = handle->linePosition;
  bool any = false;
  while (true) {
    const std::size_t got =
        dos::ReadRaw(*handle, position, chunk.data(), chunk.size());
    if (got == 0) break;
    any = true;
    const auto end =
        std::find_if(chunk.begin(), chunk.begin() + got,
                     [](char c) { return c == '\r' || c == '\n'; });
    const auto taken = static_cast<std::size_t>(end - chunk.begin());
    line.append(chunk.data(), taken);
    position += static_cast<std::int64_t>(taken);
    if (taken == got) continue;
    position += 1;
    if (*end == '\r') {
      char next = 0;
      if (dos::ReadRaw(*handle, position, &next, 1) == 1 && next == '\n')
        position += 1;
    }
    break;
  }
  handle->linePosition = position;
  return any;
}

bool AtEndOfFile(int number) {
  const dos::Handle* handle = dos::Find(number);
  return handle == nullptr || handle->linePosition >= FileLength(number);
}

void CloseFile(int number) {
  dos::Handle* handle = dos::Find(number);
  if (handle == nullptr) return;
  KeptFileKeeper* keeper = handle->keeper;
  const bool store = handle->holdsStore || handle->wrote;
  *handle = dos::Handle{};
  if (keeper != nullptr && store) keeper->Store();
}

bool DeleteFile(std::string_view dosPath) {
  const auto place = dos::ResolveFile(dosPath);
  if (!place) return false;
  if (auto memory = dos::FindMemoryFile(*place)) {
    dos::RemoveMemoryFile(memory);
    return true;
  }
  return host_files::Remove(dos::VisiblePath(*place)) ==
         host_files::Error::None;
}

namespace dos {
namespace {

bool ReplaceResolved(std::string_view dosPath, const void* bytes,
                     std::size_t n) {
  const auto place = dos::ResolveFile(dosPath);
  if (!place) return false;
  const auto memory = dos::FindMemoryFile(*place);
  if (memory && !memory->virtualCreation) {
    memory->bytes.assign(static_cast<const char*>(bytes), n);
    return true;
  }
  namespace hf = host_files;
  const hf::Status replaced = hf::StatusOf(dos::VisiblePath(*place), true);
  const bool existed = replaced.kind == hf::Kind::Regular;
  const bool realWritable = dos::RealLocationWritable(*place);
  std::string target =
      realWritable ? place->Path() : dos::OverlayTarget(*place);
  if (target.empty()) return false;
  target = dos::FinalTarget(target);
  const hf::Error error = hf::ReplaceWhole(target, bytes, n);
  if (error != hf::Error::None) {
    if (error != hf::Error::Denied || !realWritable) return false;
    dos::MarkUnwritable(place->directory);
    const std::string overlay = dos::OverlayTarget(*place);
    if (overlay.empty()) return false;
    target = dos::FinalTarget(overlay);
    if (hf::ReplaceWhole(target, bytes, n) != hf::Error::None) return false;
  }
  if (existed) dos::RebindReplaced(replaced.identity, target);
  if (memory) {
    dos::RemoveMemoryFile(memory);
    dos::Rebind(memory, target);
  }
  return true;
}

}  // namespace
}  // namespace dos

bool ReplaceFile(std::string_view dosPath, const void* bytes, std::size_t n) {
  KeptFileKeeper* keeper = dos::KeeperFor(dosPath);
  if (keeper != nullptr) keeper->BringIn(true);
  const bool replaced = dos::ReplaceResolved(dosPath, bytes, n);
  if (keeper != nullptr) keeper->Store();
  return replaced;
}

bool LockFile(int number) {
  dos::Handle* handle = dos::Find(number);
  if (handle == nullptr) return false;
  if (handle->locked) return true;
  if (handle->keeper != nullptr) {
    handle->keeper->BringIn(true);
    handle->holdsStore = true;
  }
  // A file that lives only in memory is locked once it reaches the disk.
  if (handle->file.IsOpen() && !dos::AcquireLock(handle->file)) return false;
  handle->locked = true;
  return true;
}

int OpenFileCount() {
  return static_cast<int>(
      std::count_if(dos::handles.begin(), dos::handles.end(),
                    [](const dos::Handle& handle) { return handle.inUse; }));
}

}  // namespace pc
