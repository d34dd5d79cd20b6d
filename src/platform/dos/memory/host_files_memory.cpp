// The host files on a drive that lives in memory (see memory_drive.h).
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <utility>

#include "platform/dos/dos_internal.h"
#include "platform/dos/host_files.h"
#include "platform/dos/memory_drive.h"

namespace pc {
namespace {

namespace hf = host_files;

// Keeps a whole drive as a tree of nodes in process memory and serves two sets of calls from it:
// host_files, which reads and changes files, and memory_drive, which sets the drive up and
// inspects it. A path is cut into components and walked from the root by Find, or by Place when
// the entry itself is to be made, replaced or removed. Directory entries and open handles share
// ownership of nodes, so a file's bytes last until its name and its last handle are gone. The one
// Drive and the byte total usedBytes are global state with no synchronisation.
constexpr std::uint64_t kDevice = 0x4d;

bool IsDriveSeparator(char c) { return c == '\\' || c == '/'; }

std::size_t DriveRootLength(std::string_view path) {
  return path.size() >= 3 && path[1] == ':' && IsDriveSeparator(path[2]) &&
                 ((path[0] >= 'A' && path[0] <= 'Z') ||
                  (path[0] >= 'a' && path[0] <= 'z'))
             ? 3
             : 0;
}

struct Node;
// The bytes that the drive's files hold together.
std::size_t usedBytes = 0;

// A file or a directory: a file uses `bytes`, a directory `entries`. Copying is barred because the
// destructor takes the node's bytes off usedBytes, and a copy would take them off twice.
struct Node {
  explicit Node(hf::Kind nodeKind, std::uint64_t nodeId)
      : kind(nodeKind), id(nodeId) {}
  ~Node() { usedBytes -= bytes.size(); }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  hf::Kind kind;
  // Stays the same while the node lives, so two opens of one file compare equal by identity, and a
  // replacement file differs from the one it replaced.
  std::uint64_t id;
  std::string bytes;
  std::map<std::string, std::shared_ptr<Node>> entries;
  bool readOnly = false;
  // The native handle that holds the lock, or kClosed when it is free. It belongs to the node, so
  // all opens of the file contend for it.
  std::intptr_t lockHolder = hf::File::kClosed;
};

struct OpenFile {
  std::shared_ptr<Node> node;
  hf::Access access = hf::Access::Read;
};

// The open table is keyed by the number a File carries. The two counters for ids and handles only
// go up, so a stale number does not come to mean another node or open.
struct Drive {
  std::shared_ptr<Node> root;
  std::string current;
  std::optional<std::size_t> capacity;
  std::uint64_t nextId = 1;
  std::map<std::intptr_t, OpenFile> open;
  std::intptr_t nextHandle = 1;
  unsigned temporarySerial = 0;
};

std::shared_ptr<Node> NewNode(Drive& drive, hf::Kind kind) {
  return std::make_shared<Node>(kind, drive.nextId++);
}

// Built on first use. The lambda hands its own Drive to NewNode, since a call to TheDrive() there
// would re-enter the static's initialisation.
Drive& TheDrive() {
  static Drive drive = [] {
    Drive fresh;
    fresh.root = NewNode(fresh, hf::Kind::Directory);
    fresh.current = memory_drive::Root();
    return fresh;
  }();
  return drive;
}

// The components of a path on the drive, "." and ".." applied; nullopt
// for another drive. A path without a root starts at the drive's root.
std::optional<std::vector<std::string>> Components(std::string_view path) {
  const std::size_t root = DriveRootLength(path);
  // Drive letters match in either case, though names do not: "m:/a" gives {"a"}, while "C:\a"
  // gives nullopt.
  if (root > 0 && path[0] != 'M' && path[0] != 'm') return std::nullopt;
  std::vector<std::string> parts;
  dos::AppendComponents(path.substr(root), parts);
  return parts;
}

// An empty component list yields the root itself. A file in the middle of the path ends the walk
// with null, as does a name that is not there.
std::shared_ptr<Node> Find(std::string_view path) {
  const auto parts = Components(path);
  if (!parts) return nullptr;
  std::shared_ptr<Node> node = TheDrive().root;
  for (const std::string& part : *parts) {
    if (node->kind != hf::Kind::Directory) return nullptr;
    const auto found = node->entries.find(part);
    if (found == node->entries.end()) return nullptr;
    node = found->second;
  }
  return node;
}

// The directory that holds the entry `path` names, and the entry's name;
// a null directory when it does not exist or `path` is the root.
std::pair<std::shared_ptr<Node>, std::string> Place(std::string_view path) {
  auto parts = Components(path);
  if (!parts || parts->empty()) return {nullptr, ""};
  std::string name = std::move(parts->back());
  parts->pop_back();
  std::shared_ptr<Node> directory = TheDrive().root;
  for (const std::string& part : *parts) {
    const auto found = directory->entries.find(part);
    if (found == directory->entries.end() ||
        found->second->kind != hf::Kind::Directory)
      return {nullptr, ""};
    directory = found->second;
  }
  if (directory->kind != hf::Kind::Directory) return {nullptr, ""};
  return {directory, name};
}

// The first comparison guards the subtraction, because usage can exceed a capacity set later: with
// 130 bytes used and a capacity of 100, 100 - 130 would wrap to a huge number and let anything in.
bool Fits(std::size_t more) {
  const auto& capacity = TheDrive().capacity;
  return !capacity || (usedBytes <= *capacity && more <= *capacity - usedBytes);
}

// Growth is checked against the capacity and shrinking is not. On refusal neither the node nor the
// total has changed. Going from 4 to 10 bytes needs room for 6, and the new bytes are zero.
// Changes of size go through here to keep usedBytes equal to what the nodes hold.
bool Resize(Node& node, std::size_t size) {
  if (size > node.bytes.size() && !Fits(size - node.bytes.size())) return false;
  usedBytes += size;
  usedBytes -= node.bytes.size();
  node.bytes.resize(size, '\0');
  return true;
}

void Tell(hf::Error* out, hf::Error error) {
  if (out != nullptr) *out = error;
}

// Null for a handle the table does not hold. The pointer stays good until that handle's entry is
// erased, whatever other files are opened or closed meanwhile.
const OpenFile* Opened(const hf::File& file) {
  const auto& open = TheDrive().open;
  const auto found = open.find(file.Native());
  return found == open.end() ? nullptr : &found->second;
}

// The reverse of Components: {"a", "b"} becomes "M:\a\b", and an empty list the bare root.
std::string Spelt(const std::vector<std::string>& parts) {
  std::string path = memory_drive::Root();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) path += '\\';
    path += parts[i];
  }
  return path;
}

}  // namespace

namespace host_files {

std::size_t RootLength(std::string_view path) { return DriveRootLength(path); }

bool IsSeparator(char c) { return IsDriveSeparator(c); }

char Separator() { return '\\'; }

// The flag for following links makes no difference on a drive without links. A directory reports
// size 0, as its `bytes` stay empty.
Status StatusOf(const std::string& path, bool) {
  const std::shared_ptr<Node> node = Find(path);
  if (node == nullptr) return {};
  return {node->kind,
          static_cast<std::int64_t>(node->bytes.size()),
          {kDevice, node->id}};
}

std::string LinkTarget(const std::string&) { return ""; }

std::string RealPath(const std::string& path) {
  if (Find(path) == nullptr) return "";
  // The dereference relies on the Find above: a path that was found has components. "m:/a/b" comes
  // back as "M:\a\b".
  return Spelt(*Components(path));
}

std::string CurrentDirectory() { return TheDrive().current; }

std::string ProgramFile() { return ""; }

bool IsWritableDirectory(const std::string& directory) {
  const std::shared_ptr<Node> node = Find(directory);
  return node != nullptr && node->kind == Kind::Directory && !node->readOnly;
}

Error MakeDirectory(const std::string& path) {
  const auto [directory, name] = Place(path);
  // Place gives no directory both for the root, which Find then finds, and for a path whose parent
  // is missing.
  if (directory == nullptr) return Find(path) ? Error::Exists : Error::Missing;
  // Tested before the read-only flag, so that an existing name says Exists even in a read-only
  // directory. MakeTemporaryDirectory needs this to go on when TEMP is already there under a
  // read-only root.
  if (directory->entries.count(name) != 0) return Error::Exists;
  if (directory->readOnly) return Error::Denied;
  directory->entries[name] = NewNode(TheDrive(), Kind::Directory);
  return Error::None;
}

std::string MakeTemporaryDirectory(std::string_view prefix) {
  const std::string temporary = memory_drive::Path("TEMP");
  if (MakeDirectory(temporary) == Error::Denied) return "";
  // Each turn takes a new serial, so names already in use are passed over until one is free:
  // prefix "x" tries "M:\TEMP\x-1", then "M:\TEMP\x-2". An error other than Exists would not go
  // away with another number and ends the search.
  while (true) {
    const std::string path = temporary + "\\" + std::string(prefix) + "-" +
                             std::to_string(++TheDrive().temporarySerial);
    const Error error = MakeDirectory(path);
    if (error == Error::None) return path;
    if (error != Error::Exists) return "";
  }
}

bool ListDirectory(const std::string& directory, std::vector<Entry>& entries) {
  entries.clear();
  const std::shared_ptr<Node> node = Find(directory);
  if (node == nullptr || node->kind != Kind::Directory) return false;
  for (const auto& [name, child] : node->entries)
    entries.push_back({name, child->kind});
  return true;
}

FileSystem FileSystemOf(const std::string& directory) {
  return Find(directory) != nullptr ? FileSystem::Local : FileSystem::Unknown;
}

bool IsSystemTree(const std::string&) { return false; }

// The directory's read-only flag decides, not the file's own. Handles still open keep the node,
// and its bytes count towards the capacity until the last of them closes.
Error Remove(const std::string& path) {
  const auto [directory, name] = Place(path);
  if (directory == nullptr) return Error::Missing;
  const auto found = directory->entries.find(name);
  if (found == directory->entries.end()) return Error::Missing;
  if (found->second->kind == Kind::Directory) return Error::NotAFile;
  if (directory->readOnly) return Error::Denied;
  directory->entries.erase(found);
  return Error::None;
}

// Puts a new node under the name instead of rewriting the old one, so handles opened earlier go on
// reading the old bytes. The old bytes still count while the new ones are claimed: with a capacity
// of 100 and an old file of 60, a replacement of 50 is refused as Full.
Error ReplaceWhole(const std::string& path, const void* bytes, std::size_t n) {
  const auto [directory, name] = Place(path);
  if (directory == nullptr) return Error::Missing;
  if (directory->readOnly) return Error::Denied;
  std::shared_ptr<Node>& entry = directory->entries[name];
  if (entry != nullptr && entry->kind == Kind::Directory)
    return Error::NotAFile;
  auto replacement = NewNode(TheDrive(), Kind::Regular);
  if (!Resize(*replacement, n)) {
    // The lookup with [] above made an empty entry for a new name. Left behind, it would be a null
    // node that Find and ListDirectory dereference.
    if (entry == nullptr) directory->entries.erase(name);
    return Error::Full;
  }
  if (n > 0) std::memcpy(replacement->bytes.data(), bytes, n);
  replacement->readOnly = entry != nullptr && entry->readOnly;
  entry = std::move(replacement);
  return Error::None;
}

File Open(const std::string& path, Access access, Creation creation,
          Error* error) {
  const auto [directory, name] = Place(path);
  if (directory == nullptr) {
    // The root has no entry of its own, yet it exists, so it is reported as something other than a
    // file.
    Tell(error, Find(path) != nullptr ? Error::NotAFile : Error::Missing);
    return File();
  }
  std::shared_ptr<Node> node;
  if (const auto found = directory->entries.find(name);
      found != directory->entries.end()) {
    node = found->second;
    if (node->kind != Kind::Regular) {
      Tell(error, Error::NotAFile);
      return File();
    }
    if (creation == Creation::New) {
      Tell(error, Error::Exists);
      return File();
    }
    if (access != Access::Read && node->readOnly) {
      Tell(error, Error::Denied);
      return File();
    }
  } else {
    // For Existing the missing file is the answer even in a read-only directory; Denied is for the
    // opens that would have had to create it.
    if (creation == Creation::Existing || directory->readOnly) {
      Tell(error,
           creation == Creation::Existing ? Error::Missing : Error::Denied);
      return File();
    }
    node = NewNode(TheDrive(), Kind::Regular);
    directory->entries[name] = node;
  }
  Drive& drive = TheDrive();
  const std::intptr_t handle = drive.nextHandle++;
  drive.open[handle] = {node, access};
  Tell(error, Error::None);
  return File(handle);
}

void File::Close() {
  if (native_ == kClosed) return;
  // Must come before the erase, since Unlock looks the handle up in the open table. The other way
  // round, the node would keep a dead holder and later TryLock calls would get Busy.
  Unlock();
  TheDrive().open.erase(native_);
  native_ = kClosed;
}

std::size_t File::ReadAt(std::int64_t offset, void* buffer,
                         std::size_t n) const {
  const OpenFile* file = Opened(*this);
  if (file == nullptr || file->access == Access::Write || offset < 0) return 0;
  const std::string& bytes = file->node->bytes;
  if (offset >= static_cast<std::int64_t>(bytes.size())) return 0;
  const auto from = static_cast<std::size_t>(offset);
  // Cuts the read at the end of the file: 5 bytes asked at offset 8 of a 10-byte file give 2.
  const std::size_t count = std::min(n, bytes.size() - from);
  std::memcpy(buffer, bytes.data() + from, count);
  return count;
}

bool File::WriteAt(std::int64_t offset, const void* bytes,
                   std::size_t n) const {
  const OpenFile* file = Opened(*this);
  if (file == nullptr || file->access == Access::Read || offset < 0)
    return false;
  // An empty write succeeds without growing the file, even at an offset past its end.
  if (n == 0) return true;
  const auto from = static_cast<std::size_t>(offset);
  Node& node = *file->node;
  // The file grows before any byte is copied, so a full drive leaves it untouched. Writing 2 bytes
  // at offset 10 of a 4-byte file makes it 12 long, with zeros from 4 to 9.
  if (from + n > node.bytes.size() && !Resize(node, from + n)) return false;
  std::memcpy(node.bytes.data() + from, bytes, n);
  return true;
}

bool File::Flush() const { return Opened(*this) != nullptr; }

std::int64_t File::Size() const {
  const OpenFile* file = Opened(*this);
  return file == nullptr ? 0
                         : static_cast<std::int64_t>(file->node->bytes.size());
}

Identity File::Id() const {
  const OpenFile* file = Opened(*this);
  return file == nullptr ? Identity{} : Identity{kDevice, file->node->id};
}

// The holder is a handle, not a process: a second open of the same file gets Busy even here, while
// the holder itself may ask again and is told Taken.
LockResult File::TryLock() const {
  const OpenFile* file = Opened(*this);
  if (file == nullptr) return LockResult::Failed;
  std::intptr_t& holder = file->node->lockHolder;
  if (holder != kClosed && holder != native_) return LockResult::Busy;
  holder = native_;
  return LockResult::Taken;
}

void File::Unlock() const {
  const OpenFile* file = Opened(*this);
  if (file != nullptr && file->node->lockHolder == native_)
    file->node->lockHolder = kClosed;
}

}  // namespace host_files

namespace memory_drive {

const std::string& Root() {
  static const std::string root = "M:\\";
  return root;
}

// A path with a drive root passes unchanged, another drive's too, which Components then turns
// away.
std::string Path(std::string_view relative) {
  if (DriveRootLength(relative) > 0) return std::string(relative);
  std::string path = Root();
  for (char c : relative) path += c == '/' ? '\\' : c;
  return path;
}

void Clear() {
  Drive& drive = TheDrive();
  // Dropping the old tree lowers usedBytes through the node destructors. The open table and the
  // counters stay, so files still open work on and their bytes still count.
  drive.root = NewNode(drive, hf::Kind::Directory);
  drive.current = Root();
  drive.capacity.reset();
}

void SetCurrentDirectory(std::string_view path) {
  TheDrive().current = Path(path);
}

// Makes each missing level and ignores read-only flags, unlike the host_files call of this name,
// which makes one level. It stops at a file in the way and keeps the levels made so far.
void MakeDirectory(std::string_view path) {
  const auto parts = Components(Path(path));
  if (!parts) return;
  std::shared_ptr<Node> directory = TheDrive().root;
  for (const std::string& part : *parts) {
    std::shared_ptr<Node>& entry = directory->entries[part];
    if (entry == nullptr) entry = NewNode(TheDrive(), hf::Kind::Directory);
    if (entry->kind != hf::Kind::Directory) return;
    directory = entry;
  }
}

// Rewrites an existing file in place, so its identity, read-only flag and open handles carry over
// and those handles see the new bytes. A directory of that name gives way to the file, with all it
// holds.
void Write(std::string_view path, std::string_view bytes) {
  const std::string full = Path(path);
  const auto parts = Components(full);
  if (!parts || parts->empty()) return;
  std::string parent = Root();
  for (std::size_t i = 0; i + 1 < parts->size(); ++i)
    parent += (*parts)[i] + "\\";
  MakeDirectory(parent);
  const auto [directory, name] = Place(full);
  if (directory == nullptr) return;
  std::shared_ptr<Node>& entry = directory->entries[name];
  if (entry == nullptr || entry->kind != hf::Kind::Regular)
    entry = NewNode(TheDrive(), hf::Kind::Regular);
  const std::optional<std::size_t> capacity = TheDrive().capacity;
  // Lifted for this one resize, so that setting up a file cannot fail for want of room. Usage may
  // end above the capacity, which Fits allows for.
  TheDrive().capacity.reset();
  Resize(*entry, bytes.size());
  TheDrive().capacity = capacity;
  if (!bytes.empty())
    std::memcpy(entry->bytes.data(), bytes.data(), bytes.size());
}

std::optional<std::string> Read(std::string_view path) {
  const std::shared_ptr<Node> node = Find(Path(path));
  if (node == nullptr || node->kind != hf::Kind::Regular) return std::nullopt;
  return node->bytes;
}

bool Exists(std::string_view path) { return Find(Path(path)) != nullptr; }

// The names come sorted from the map. A file has no entries and gives an empty list too.
std::vector<std::string> List(std::string_view directory) {
  std::vector<std::string> names;
  const std::shared_ptr<Node> node = Find(Path(directory));
  if (node == nullptr) return names;
  std::transform(node->entries.begin(), node->entries.end(),
                 std::back_inserter(names),
                 [](const auto& entry) { return entry.first; });
  return names;
}

// A missing path is ignored. Handles already open keep the access they were opened with.
void SetReadOnly(std::string_view path, bool readOnly) {
  if (const std::shared_ptr<Node> node = Find(Path(path)))
    node->readOnly = readOnly;
}

// May be set below the present usage: nothing is cut, but files cannot grow until enough is freed.
void SetCapacity(std::optional<std::size_t> bytes) {
  TheDrive().capacity = bytes;
}

}  // namespace memory_drive
}  // namespace pc
