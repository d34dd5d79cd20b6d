// The web host: the session's live run (platform/session/session.h) in a
// browser page. Its waits hand control back to the page (Asyncify) and
// sleep there until an event, the next blink or the machine's own deadline,
// so that a tab whose picture and sound are still costs nothing.
#include "platform/web/web_host.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

#include "platform/devices/devices.h"
#include "platform/host.h"
#include "platform/replay/replay_file.h"
#include "platform/session/session.h"

#ifndef MORLEX_VERSION
#define MORLEX_VERSION "unknown"
#endif

namespace host {
namespace web {
namespace {

// A sleep this long is the game waiting, not pacing a busy loop: what it
// drew goes out first.
constexpr std::int64_t kLongSleepMicros = 5000;

class Page final : public session::LiveHost {
 public:
  std::int64_t RealMicros() override { return web::RealMicros(); }

  void Pump() override {
    PresentIfNeeded(true);
    PumpEvents();
  }

  void Sleep(std::int64_t untilMicros) override {
    const std::int64_t now = web::RealMicros();
    PresentIfNeeded(untilMicros - now < kLongSleepMicros);
    SleepMicros(untilMicros == kNoDeadline ? kNoDeadline : untilMicros - now);
    PumpEvents();
  }
};

Page page;

// A recording that the page was given to play, as its live run would have
// found the files.
bool StartReplay(const std::string& name, std::string& error) {
  std::string text;
  if (std::FILE* in = std::fopen(kReplayPath, "rb")) {
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
      text.append(chunk, got);
    std::fclose(in);
  } else {
    error = name + ": cannot be had (the console says why)";
    return false;
  }
  script::Script recording;
  if (!replay::ParseRecording(name, text, recording, error) ||
      !PrepareReplayFiles(recording.files, error))
    return false;
  session::StartReplay(&page, {name, MORLEX_VERSION, true},
                       std::move(recording));
  return true;
}

}  // namespace
}  // namespace web

// clang-format off
EM_JS(void, page_install, (), { Module.page.install(); });
EM_JS(void, page_end, (int status, const char* message), {
  Module.page.end(status, UTF8ToString(message));
});
// The name of the recording that the page plays (its `replay` parameter,
// or a file dropped on it), "" for a live run.
EM_JS(void, page_replay_name, (char* name, int size), {
  stringToUTF8(Module.recordings.replayName(), name, size);
});
EM_ASYNC_JS(void, page_halt, (), { await Module.page.halt(); });
// clang-format on

void Start(int, char**) {
  web::StartClock();
  page_install();
  char replayName[256] = {};
  page_replay_name(replayName, sizeof replayName);
  web::PlaceCanvas();
  std::string error;
  bool started = false;
  if (replayName[0] != '\0') {
    started = web::StartReplay(replayName, error);
  } else {
    // Always written down, as --record does on the desktop, into a file of
    // the page's memory: each line costs a few bytes, and a player who
    // meets a fault can save the run so far.
    web::PrepareFiles();
    session::LiveSettings settings;
    settings.startTimeOfDay = web::StartWallTimeOfDay();
    settings.gameVersion = MORLEX_VERSION;
    settings.recordingPath = web::kRecordingPath;
    started = session::StartLive(web::page, settings, error);
  }
  if (!started) {
    std::fprintf(stderr, "morlex: %s\n", error.c_str());
    page_end(1, error.c_str());
    page_halt();
  }
}

std::int64_t NowMicros() { return session::NowMicros(); }
double StartTimeOfDay() { return session::StartTimeOfDay(); }

void Wait(WaitKind kind, std::int64_t deadlineMicros, int repeats) {
  web::SetWaitingForInput(kind == WaitKind::Input);
  session::Wait(kind, deadlineMicros, repeats);
}

// The page keeps the last screen, and a fatal message with it, as a DOS
// screen keeps it after the program; a control on the page starts again.
void End() {
  int status = session::Finish();
  std::string message = pc::TextWrittenInGraphicsMode();
  while (!message.empty() && message.back() == '\n') message.pop_back();
  if (session::Replaying()) {
    message = status == session::kReplayMatched
                  ? "The recording has played to its end."
                  : "The game no longer follows the recording: " +
                        session::ReplayFailure() + ".";
  } else if (!message.empty()) {
    status = 1;
  }
  web::PresentIfNeeded(false);
  page_end(status, message.c_str());
  for (;;) page_halt();
}

}  // namespace host
