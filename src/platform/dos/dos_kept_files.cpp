// The program's kept files as a run opens them, for the replay's checks.
#include <algorithm>
#include <map>

#include "platform/dos/dos.h"
#include "platform/dos/dos_internal.h"
#include "platform/machine.h"

namespace pc {
namespace {

std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
    // Only a to z change, whatever the locale; other bytes pass through as they are.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return upper;
}

std::string_view BaseName(std::string_view dosPath) {
  // Both "C:\DATA\HI.DAT" and "C:HI.DAT" give "HI.DAT". The result is a view into the caller's
  // text and must not outlive it.
  const std::size_t cut = dosPath.find_last_of("\\:/");
  return cut == std::string_view::npos ? dosPath : dosPath.substr(cut + 1);
}

std::vector<std::string>& KeptNames() {
  static std::vector<std::string> names;
  return names;
}

// The DOS path of each kept file opened since the last reset, by upper-case
// name.
std::map<std::string, std::string> openedKeptFiles;
KeptFileObserver observer = nullptr;
// True only while ReadKeptFile opens a file, so that this open is neither recorded nor shown to
// the observer, and KeeperFor gives null for it.
bool readingKeptFile = false;
KeptFileKeeper* keeper = nullptr;

std::vector<std::uint8_t> ReadWhole(int handle) {
  // A negative length counts as zero; cast unsigned, it would ask for a huge buffer.
  const std::int64_t length = std::max<std::int64_t>(FileLength(handle), 0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (!bytes.empty()) ReadFileAt(handle, 0, bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

namespace dos {

void NoteFileOpened(std::string_view dosPath, int handle) {
  if (readingKeptFile || !IsKeptFile(dosPath)) return;
  const std::string name(BaseName(dosPath));
  // Must be worked out before the next line, which adds the key. Later opens replace the path but
  // don't call the observer again.
  const bool first = openedKeptFiles.count(Upper(name)) == 0;
  openedKeptFiles[Upper(name)] = std::string(dosPath);
  if (first && observer) observer(name, ReadWhole(handle));
}

void ForgetOpenedKeptFiles() { openedKeptFiles.clear(); }

KeptFileKeeper* KeeperFor(std::string_view dosPath) {
  return keeper != nullptr && !readingKeptFile && IsKeptFile(dosPath) ? keeper
                                                                      : nullptr;
}

}  // namespace dos

void SetKeptFiles(std::vector<std::string> dosNames) {
  // IsKeptFile upper-cases only the name it is asked about, so the stored names must already be in
  // upper case.
  for (std::string& name : dosNames) name = Upper(name);
  KeptNames() = std::move(dosNames);
}

bool IsKeptFile(std::string_view dosName) {
  const std::vector<std::string>& names = KeptNames();
  return std::find(names.begin(), names.end(), Upper(BaseName(dosName))) !=
         names.end();
}

void ObserveKeptFiles(KeptFileObserver newObserver) { observer = newObserver; }

void SetKeptFileKeeper(KeptFileKeeper* newKeeper) { keeper = newKeeper; }

bool ReadKeptFile(std::string_view name, std::vector<std::uint8_t>& bytes) {
  const auto found = openedKeptFiles.find(Upper(name));
  if (found == openedKeptFiles.end()) return false;
  readingKeptFile = true;
  const int handle = OpenFile(found->second, FileMode::Input);
  readingKeptFile = false;
  // Handle 0 means the open failed: a file deleted since its last open gives empty bytes and still
  // returns true.
  bytes = handle == 0 ? std::vector<std::uint8_t>() : ReadWhole(handle);
  if (handle != 0) CloseFile(handle);
  return true;
}

}  // namespace pc
