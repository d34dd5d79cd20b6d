/*
 * Hashes the visible picture and keeps track of the files that persist between runs.
 * NoteFileOpened records the latest DOS path of each such file and, on its first open since the
 * reset, hands its bytes to the observer. ReadKeptFile later reopens the file by that recorded
 * path, with a flag raised so that its own open is not taken for one of the game's.
 */
#include "platform/pc/fingerprint.h"

#include <algorithm>
#include <map>

#include "platform/machine.h"
#include "platform/pc/internal.h"

namespace pc {
namespace {

constexpr std::uint64_t kFnvOffset = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kFnvPrime = 0x100000001b3ULL;
constexpr std::string_view kKeptFiles[] = {"MORLEX.HSC"};

// Takes the hash so far, so data in several pieces hashes as if it were one run of bytes. FNV-1a
// requires the exclusive or before the multiplication; the product wraps at 64 bits.
std::uint64_t Continue(std::uint64_t hash, const void* bytes, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(bytes);
  for (std::size_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * kFnvPrime;
  return hash;
}

// Changes only the letters a to z, so the result does not depend on the host's locale.
std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(), [](char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return upper;
}

// Cuts after the last backslash, colon or slash: both "C:\GAME\MORLEX.HSC" and "C:MORLEX.HSC" give
// "MORLEX.HSC".
std::string_view BaseName(std::string_view dosPath) {
  const std::size_t cut = dosPath.find_last_of("\\:/");
  return cut == std::string_view::npos ? dosPath : dosPath.substr(cut + 1);
}

// The DOS path of each kept file the game opened, by upper-case name.
std::map<std::string, std::string> keptFiles;
KeptFileObserver observer = nullptr;
bool readingKeptFile = false;

// A negative length counts as empty. Bytes that the read does not fill stay zero, as its result is
// not checked.
std::vector<std::uint8_t> ReadWhole(int handle) {
  const std::int64_t length = std::max<std::int64_t>(FileLength(handle), 0);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (!bytes.empty()) ReadFileAt(handle, 0, bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

std::uint64_t Fingerprint(const void* bytes, std::size_t n) {
  return Continue(kFnvOffset, bytes, n);
}

std::uint64_t VisiblePictureFingerprint() {
  if (!GraphicsModeOn()) {
    // The mode letter is hashed first, so that text cells and page pixels start from different
    // states.
    const char mode = 'T';
    std::uint64_t hash = Continue(kFnvOffset, &mode, 1);
    const TextCell* cells = TextScreenCells();
    for (int i = 0; i < kTextRows * kTextColumns; ++i) {
      // The two fields are copied out so that the hash depends on their values and order, not on
      // how TextCell is laid out.
      const std::uint8_t cell[2] = {cells[i].character, cells[i].attribute};
      hash = Continue(hash, cell, 2);
    }
    return hash;
  }
  const char mode = 'G';
  return Continue(Continue(kFnvOffset, &mode, 1), PagePixels(VisiblePage()),
                  static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
}

bool IsKeptFile(std::string_view dosName) {
  const std::string name = Upper(BaseName(dosName));
  return std::find(std::begin(kKeptFiles), std::end(kKeptFiles), name) !=
         std::end(kKeptFiles);
}

void NoteFileOpened(std::string_view dosPath, int handle) {
  if (readingKeptFile || !IsKeptFile(dosPath)) return;
  const std::string name(BaseName(dosPath));
  // Must be asked before the assignment below, which creates the entry.
  const bool first = keptFiles.count(Upper(name)) == 0;
  keptFiles[Upper(name)] = std::string(dosPath);
  if (first && observer) observer(name, ReadWhole(handle));
}

void ObserveKeptFiles(KeptFileObserver newObserver) { observer = newObserver; }

bool ReadKeptFile(std::string_view name, std::vector<std::uint8_t>& bytes) {
  const auto found = keptFiles.find(Upper(name));
  if (found == keptFiles.end()) return false;
  // The DOS layer reports opens to NoteFileOpened; without the flag this read would count as an
  // open by the game.
  readingKeptFile = true;
  const int handle = OpenFile(found->second, FileMode::Input);
  readingKeptFile = false;
  // A file that was opened before but cannot be opened now yields no bytes and still returns true.
  bytes = handle == 0 ? std::vector<std::uint8_t>() : ReadWhole(handle);
  if (handle != 0) CloseFile(handle);
  return true;
}

// Forgets the paths, so the next open counts as the first again; the observer stays registered.
void ResetKeptFiles() { keptFiles.clear(); }

}  // namespace pc
