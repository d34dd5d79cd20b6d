// Fingerprints by which a replay tells that it still follows its recording:
// of the picture as the machine holds it, and of the files the game keeps
// from run to run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// 64-bit FNV-1a: cheap, and plenty to tell two pictures apart.
std::uint64_t Fingerprint(const void* bytes, std::size_t n);

// The picture a player sees as the machine holds it: the text screen's
// cells in text mode, the visible page's colour indices in the graphics
// mode. The driver's pointer and the text blink are not part of it.
std::uint64_t VisiblePictureFingerprint();

// Files the game keeps between runs: its high-score file, its only
// persistent state. The DOS layer reports every open; the first open of
// such a file shows its bytes as the run found them.
bool IsKeptFile(std::string_view dosName);
void NoteFileOpened(std::string_view dosPath, int handle);
// Told the name ("MORLEX.HSC" as the game spelled it) and bytes of each
// kept file at its first open in a run.
using KeptFileObserver = void (*)(const std::string& name,
                                  const std::vector<std::uint8_t>& bytes);
void ObserveKeptFiles(KeptFileObserver observer);
// The bytes now in the kept file of this name (case-insensitive), through
// the DOS path under which the game last opened it; false when the game
// has not opened it in this run.
bool ReadKeptFile(std::string_view name, std::vector<std::uint8_t>& bytes);
void ResetKeptFiles();

}  // namespace pc
