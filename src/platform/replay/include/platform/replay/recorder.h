// Writes a live run down as a recording in the script format (script.h):
// its start, every event where it reached the machine, the kept files as
// the run found them, and fingerprints of the picture and those files, so
// that its replay can tell when it no longer follows. Each line is flushed
// as it is written, so a run that crashes leaves its recording behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/replay/script.h"

namespace host::replay {

class Recorder {
 public:
  Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();

  // Creates (or empties) the file; false with a message when it cannot.
  bool Open(const std::string& path, std::string& error);
  bool Active() const { return file_ != nullptr; }

  // The first lines: format, game version, start time of day, BLASTER.
  void Begin(const std::string& gameVersion, double startTimeOfDay,
             const std::string& blaster);
  // A wait for input at which nothing happened.
  void IdleWait() { ++idleWaits_; }
  // The clock moved at a wait for input without an event.
  void Pause(std::int64_t micros);
  // An event reached the machine; one at a wait for input first gets a
  // fingerprint of the picture that the player reacted to, when it changed.
  void Event(const script::Action& event, script::Timing timing,
             std::int64_t micros);
  void KeptFile(const std::string& name,
                const std::vector<std::uint8_t>& bytes);
  // The last lines: fingerprints of the picture and the kept files, `end`.
  void Finish();

 private:
  void Line(const std::string& text);
  void Step(const script::Action& action,
            script::Timing timing = script::Timing::NextInputWait,
            std::int64_t micros = 0);

  std::FILE* file_ = nullptr;
  std::string path_;
  std::int64_t idleWaits_ = 0;
  bool pictureChecked_ = false;
  std::uint64_t checkedPicture_ = 0;
  std::vector<std::string> keptFiles_;
};

}  // namespace host::replay
