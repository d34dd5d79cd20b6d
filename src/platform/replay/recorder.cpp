/*
 * Writes a run down line by line as it happens. Steps are formatted by Step and everything ends up
 * in Line, which writes, flushes and gives up on the file at the first error. Waits without input
 * are only counted, and Line puts the count in front of the next line. Open comes first, then
 * Begin, because the format line has to lead the file. KeptFile remembers each name so that Finish
 * can fingerprint those files as the run left them.
 */
#include "platform/replay/recorder.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/dos/dos.h"
#include "platform/replay/fingerprint.h"

namespace host::replay {

using pc::ReadKeptFile;

// A recorder that goes without Finish leaves a file with no `end` line.
Recorder::~Recorder() {
  if (file_) std::fclose(file_);
}

bool Recorder::Open(const std::string& path, std::string& error) {
  // Binary: a recording has the same bytes on every host, "\n" ending its
  // lines where Windows' text mode would write "\r\n".
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) {
    error = "cannot write the recording " + path + ": " + std::strerror(errno);
    return false;
  }
  path_ = path;
  return true;
}

void Recorder::Line(const std::string& text) {
  if (!file_) return;
  // Three idle waits and then a key give `idle 3` followed by the key's line. The count is cleared
  // before Line calls itself, or the call would never end. That inner call may have closed the
  // file, hence the second test of file_.
  if (idleWaits_ > 0) {
    const std::string idle = script::FormatStep({script::Idle{idleWaits_}});
    idleWaits_ = 0;
    Line(idle);
    if (!file_) return;
  }
  if (std::fputs((text + "\n").c_str(), file_) < 0 || std::fflush(file_) != 0) {
    std::fprintf(stderr,
                 "morlex: the recording %s cannot be written (%s); "
                 "recording stops\n",
                 path_.c_str(), std::strerror(errno));
    std::fclose(file_);
    file_ = nullptr;
  }
}

void Recorder::Step(const script::Action& action, script::Timing timing,
                    std::int64_t micros) {
  script::Step step;
  step.action = action;
  step.timing = timing;
  step.micros = micros;
  Line(script::FormatStep(step));
}

void Recorder::Begin(const std::string& gameVersion, double startTimeOfDay,
                     const std::string& blaster) {
  Line(std::string(script::kRecordingMagic) + " " +
       std::to_string(script::kRecordingFormat));
  Line("version " + (gameVersion.empty() ? "unknown" : gameVersion));
  Step(script::Clock{startTimeOfDay});
  Step(script::Env{"BLASTER", blaster});
}

void Recorder::Pause(std::int64_t micros) { Step(script::Pause{micros}); }

void Recorder::Event(const script::Action& event, script::Timing timing,
                     std::int64_t micros) {
  // The player runs `check` steps at waits for input, so an event timed At, which arrives at
  // another wait point, gets none in front of it.
  if (timing != script::Timing::At) {
    const std::uint64_t picture = VisiblePictureFingerprint();
    // checkedPicture_ means nothing until the first check, so pictureChecked_ forces that one to
    // be written.
    if (!pictureChecked_ || picture != checkedPicture_)
      Step(script::Check{"", picture});
    pictureChecked_ = true;
    checkedPicture_ = picture;
  }
  Step(event, timing, micros);
}

void Recorder::KeptFile(const std::string& name,
                        const std::vector<std::uint8_t>& bytes) {
  keptFiles_.push_back(name);
  Line(script::FormatFile({name, bytes}));
}

// Does nothing once the file is closed. The picture is checked here even if it has not changed
// since the last event, and a kept file that cannot be read gets no check.
void Recorder::Finish() {
  if (!file_) return;
  Step(script::Check{"", VisiblePictureFingerprint()});
  for (const std::string& name : keptFiles_) {
    std::vector<std::uint8_t> bytes;
    if (ReadKeptFile(name, bytes))
      Step(script::Check{name, Fingerprint(bytes.data(), bytes.size())});
  }
  Step(script::End{});
  std::fclose(file_);
  file_ = nullptr;
}

}  // namespace host::replay
