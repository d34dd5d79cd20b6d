// Any bytes as a recording to replay: read and checked as --replay reads
// it. A recording that is refused says why in one line; one that is taken
// reads back the same after being written out again step by step.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_machine.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/script.h"

namespace {

std::string Written(const host::script::Script& recording) {
  std::string text = std::string(host::script::kRecordingMagic) + " " +
                     std::to_string(recording.recordingFormat) + "\n";
  if (!recording.gameVersion.empty())
    text += "version " + recording.gameVersion + "\n";
  for (const auto& file : recording.files)
    text += host::script::FormatFile(file) + "\n";
  for (const auto& step : recording.steps)
    text += host::script::FormatStep(step) + "\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::WriteDriveFile("input.mrr", data, size);
  const std::string path = pc::memory_drive::Path("input.mrr");
  host::script::Script recording;
  std::string error;
  if (!host::replay::ReadRecording(path, recording, error)) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  const std::string once = Written(recording);
  const host::script::Script again = host::script::Parse(once);
  if (Written(again) != once) std::abort();
  return 0;
}
