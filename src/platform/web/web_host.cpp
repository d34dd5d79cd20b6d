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
    StoreChangedFiles();
  }

  void Sleep(std::int64_t untilMicros) override {
    const std::int64_t now = web::RealMicros();
    PresentIfNeeded(untilMicros - now < kLongSleepMicros);
    StoreChangedFiles();
    SleepMicros(untilMicros == kNoDeadline ? kNoDeadline : untilMicros - now);
    PumpEvents();
  }
};

Page page;

}  // namespace
}  // namespace web

// clang-format off
EM_JS(void, page_install, (), { Module.page.install(); });
EM_JS(void, page_end, (int status, const char* message), {
  Module.page.end(status, UTF8ToString(message));
});
// The page's `record` parameter writes the run down, as --record does on
// the desktop, into a file of the page's memory that page.readText reads.
EM_JS(int, page_records, (), { return Module.page.records(); });
EM_ASYNC_JS(void, page_halt, (), { await Module.page.halt(); });
// clang-format on

void Start(int, char**) {
  web::StartClock();
  page_install();
  web::PrepareFiles();
  web::PlaceCanvas();
  session::LiveSettings settings;
  settings.startTimeOfDay = web::StartWallTimeOfDay();
  settings.gameVersion = MORLEX_VERSION;
  if (page_records()) settings.recordingPath = web::kRecordingPath;
  std::string error;
  if (!session::StartLive(web::page, settings, error)) {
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
  if (!message.empty()) status = 1;
  web::PresentIfNeeded(false);
  web::StoreChangedFiles();
  page_end(status, message.c_str());
  for (;;) page_halt();
}

}  // namespace host
