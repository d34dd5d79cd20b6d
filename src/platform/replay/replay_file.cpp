/*
 * Loads a recording and builds the directory its replay runs in. ReadRecording fetches the text
 * within a size limit and hands it to ParseRecording, which looks at the first line and the line
 * end before the full parse. Sandbox::Make fills a temporary directory with data files and then
 * with the kept files from the recording, and the destructor removes it. FindDataDirectory picks
 * the source for those data files by looking for the marker file.
 */
#include "platform/replay/replay_file.h"

#include <strings.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/dos/dos.h"
#include "platform/dos/host_files.h"
#include "platform/replay/fingerprint.h"

namespace host::replay {

using pc::DataMarker;
using pc::IsKeptFile;

namespace {

namespace fs = std::filesystem;

// Recordings of even very long runs stay far below this.
constexpr std::uintmax_t kLargestRecordingBytes = 64u << 20;
// Sandbox::Make passes over larger files without an error.
constexpr std::uintmax_t kLargestDataFileBytes = 16u << 20;

// The name is compared without regard to case, and a directory of that name does not count. A
// directory that cannot be opened yields no entries and so gives false.
bool HasDataMarker(const fs::path& directory) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(directory, error)) {
    const std::string name = entry.path().filename().string();
    if (strcasecmp(name.c_str(), DataMarker().c_str()) == 0 &&
        entry.is_regular_file(error))
      return true;
  }
  return false;
}

// The first line that is not blank or a comment names the format.
bool StartsAsRecording(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // A carriage return counts as blank, so an empty line with a Windows line end is skipped too.
    const std::size_t first = line.find_first_not_of(" \t\r");
    // Only the leading word is compared; the format number after it is not looked at here.
    if (first != std::string::npos && line[first] != '#')
      return line.compare(first, script::kRecordingMagic.size(),
                          script::kRecordingMagic) == 0;
    start = end + 1;
  }
  return false;
}

}  // namespace

// Through the DOS module's host files, so that a recording is read as the
// game's own files are on every host.
bool ReadRecording(const std::string& path, script::Script& recording,
                   std::string& error) {
  namespace hf = pc::host_files;
  const hf::Status status = hf::StatusOf(path, true);
  if (status.kind != hf::Kind::Regular) {
    error = path + ": " +
            (status.kind != hf::Kind::Missing ? "not a file" : "no such file");
    return false;
  }
  // Tested before the text is allocated, so an oversized file costs no memory.
  if (static_cast<std::uintmax_t>(status.size) > kLargestRecordingBytes) {
    error = path + ": too large for a recording";
    return false;
  }
  const hf::File file =
      hf::Open(path, hf::Access::Read, hf::Creation::Existing);
  std::string text(static_cast<std::size_t>(file.Size()), '\0');
  if (!file.IsOpen() ||
      file.ReadAt(0, text.data(), text.size()) != text.size()) {
    error = path + ": cannot be read";
    return false;
  }
  return ParseRecording(path, text, recording, error);
}

bool ParseRecording(const std::string& path, const std::string& text,
                    script::Script& recording, std::string& error) {
  // This has to come before the test of the last character: empty text is turned away here, and
  // back() needs at least one character.
  if (!StartsAsRecording(text)) {
    error = path + ": not a MORLEX recording (it does not start with '" +
            std::string(script::kRecordingMagic) + "')";
    return false;
  }
  // The recorder ends each line with a line feed, so a missing one means a line was cut. A file
  // cut exactly between two lines passes this test.
  if (text.back() != '\n') {
    error = path + ": truncated (its last line is cut off)";
    return false;
  }
  try {
    // The assignment happens only once Parse has returned, so a damaged recording leaves the
    // caller's script as it was.
    recording = script::Parse(text);
  } catch (const script::ScriptError& bad) {
    error = path + ": " + bad.what() + "; the recording is damaged";
    return false;
  }
  return true;
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  if (!directory_.empty()) fs::remove_all(directory_, ignored);
}

bool Sandbox::Make(const std::string& dataDirectory,
                   const std::vector<script::FileImage>& keptFiles,
                   std::string& error) {
  std::error_code status;
  // directory_ is set before anything is copied, so the destructor also clears away what a failed
  // Make left half filled.
  directory_ = pc::host_files::MakeTemporaryDirectory("morlex-replay");
  if (directory_.empty()) {
    error = "cannot make a scratch directory for the replay";
    return false;
  }
  for (const auto& entry : fs::directory_iterator(dataDirectory, status)) {
    const std::string name = entry.path().filename().string();
    // The player's own kept files stay out, so that the replay sees only those the recording
    // brings. Subdirectories are not copied.
    if (!entry.is_regular_file(status) || IsKeptFile(name) ||
        entry.file_size(status) > kLargestDataFileBytes)
      continue;
    fs::copy_file(
        entry.path(),
        fs::path(std::u8string(directory_.begin(), directory_.end())) / name,
        status);
    if (status) {
      error = "cannot copy " + entry.path().string() + " for the replay";
      return false;
    }
  }
  for (const script::FileImage& file : keptFiles) {
    std::ofstream out(
        fs::path(std::u8string(directory_.begin(), directory_.end())) /
            file.name,
        std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.bytes.data()),
              static_cast<std::streamsize>(file.bytes.size()));
    // A file that could not be opened is caught here too, since writing to an unopened stream sets
    // its error state.
    if (!out) {
      error = "cannot write " + file.name + " for the replay";
      return false;
    }
  }
  return true;
}

std::string FindDataDirectory(const std::vector<std::string>& candidates) {
  // The search stops at the first match, so the order of the candidates is their priority.
  const auto found = std::find_if(
      candidates.begin(), candidates.end(),
      [](const std::string& candidate) { return HasDataMarker(candidate); });
  return found == candidates.end() ? "" : *found;
}

}  // namespace host::replay
