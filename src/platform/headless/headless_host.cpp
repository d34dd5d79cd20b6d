// The headless host: a virtual machine clock, scripted player input,
// captured snapshots and sound. The rules are in headless.h.
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <sstream>
#include <variant>

#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/pc/devices.h"

namespace host {
namespace headless {
namespace {

constexpr std::int64_t kClockStepUs = 1000;
constexpr double kDefaultStallLimitSeconds = 600.0;

struct Move {
  int driverX, driverY;
};
struct Buttons {
  int buttons;
};
struct Key {
  std::string key;
};
struct Pause {
  std::int64_t micros;
};
struct Snap {
  std::string name;
};
struct Clock {
  double seconds;
};
using Action = std::variant<Move, Buttons, Key, Pause, Snap, Clock>;
struct Step {
  Action action;
  int line;
};

std::int64_t nowMicros = 0;
double startTimeOfDay = 36000.0;
std::int64_t lastInputMicros = 0;
std::int64_t stallLimitMicros = 0;
std::deque<Step> steps;
int lastLine = 0;
std::map<std::string, Snapshot> snapshots;
std::vector<AudioChunk> audio;
WaitCounts waits;
std::function<void()> feeder;
bool captureAudio = true;

double ParseNumber(const std::string& token, int line) {
  char* end = nullptr;
  double value = std::strtod(token.c_str(), &end);
  if (token.empty() || *end != '\0' || !std::isfinite(value))
    throw ScriptError(line, "'" + token + "' is not a number");
  return value;
}

std::string ParseKey(const std::string& name, int line) {
  static const std::map<std::string, std::string> kNamed = {
      {"ENTER", "\r"},
      {"ESC", "\x1b"},
      {"SPACE", " "},
      {"TAB", "\t"},
      {"BACKSPACE", "\b"},
      {"UP", std::string("\0H", 2)},
      {"DOWN", std::string("\0P", 2)},
      {"LEFT", std::string("\0K", 2)},
      {"RIGHT", std::string("\0M", 2)},
  };
  if (name.size() == 1) return name;
  if (auto found = kNamed.find(name); found != kNamed.end())
    return found->second;
  if (name.size() >= 2 && name[0] == 'F') {
    int n = std::atoi(name.c_str() + 1);
    if (name == "F" + std::to_string(n) && n >= 1 && n <= 12) {
      // Extended keys: a zero byte and the scan code.
      char scan = static_cast<char>(n <= 10 ? 0x3A + n : 0x85 + (n - 11));
      return std::string(1, '\0') + scan;
    }
  }
  throw ScriptError(line, "unknown key '" + name + "'");
}

void ParseLine(const std::string& text, int line, std::vector<Step>& out) {
  std::istringstream in(text.substr(0, text.find('#')));
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  if (words.empty()) return;
  const std::string& verb = words[0];
  auto expect = [&](std::size_t count, const char* form) {
    if (words.size() != count + 1)
      throw ScriptError(line, "expected '" + std::string(form) + "'");
  };
  auto position = [&]() {
    double x = ParseNumber(words[1], line), y = ParseNumber(words[2], line);
    if (x * 2 != std::floor(x * 2) || y != std::floor(y))
      throw ScriptError(line, "x must be a multiple of 0.5, y whole");
    return Move{static_cast<int>(x * 2), static_cast<int>(y)};
  };
  if (verb == "move") {
    expect(2, "move X Y");
    out.push_back({position(), line});
  } else if (verb == "click") {
    expect(2, "click X Y");
    out.push_back({position(), line});
    out.push_back({Buttons{1}, line});
    out.push_back({Buttons{0}, line});
  } else if (verb == "press") {
    expect(1, "press left|right|both");
    static const std::map<std::string, int> kButtons = {
        {"left", 1}, {"right", 2}, {"both", 3}};
    auto found = kButtons.find(words[1]);
    if (found == kButtons.end())
      throw ScriptError(line, "expected 'press left|right|both'");
    out.push_back({Buttons{found->second}, line});
  } else if (verb == "release") {
    expect(0, "release");
    out.push_back({Buttons{0}, line});
  } else if (verb == "key") {
    expect(1, "key K");
    out.push_back({Key{ParseKey(words[1], line)}, line});
  } else if (verb == "wait") {
    expect(1, "wait SECONDS");
    double seconds = ParseNumber(words[1], line);
    if (seconds < 0) throw ScriptError(line, "wait needs seconds >= 0");
    out.push_back({Pause{std::llround(seconds * 1e6)}, line});
  } else if (verb == "snap") {
    expect(1, "snap NAME");
    out.push_back({Snap{words[1]}, line});
  } else if (verb == "clock") {
    expect(1, "clock SECONDS");
    double seconds = ParseNumber(words[1], line);
    if (seconds < 0 || seconds >= 86400)
      throw ScriptError(line, "clock needs 0 <= seconds < 86400");
    out.push_back({Clock{seconds}, line});
  } else {
    throw ScriptError(line, "unknown step '" + verb + "'");
  }
}

std::vector<Step> ParseScript(std::string_view script) {
  std::vector<Step> parsed;
  std::istringstream in{std::string(script)};
  int line = 0;
  for (std::string text; std::getline(in, text);)
    ParseLine(text, ++line, parsed);
  return parsed;
}

void CheckStall() {
  if (nowMicros - lastInputMicros > stallLimitMicros)
    throw Stalled("no input wait for " +
                  std::to_string((nowMicros - lastInputMicros) / 1000000) +
                  " s of machine time");
}

// Runs the next step; true when it was one that the player takes.
bool RunStep(const Step& step) {
  lastLine = step.line;
  struct Runner {
    bool operator()(const Move& m) const {
      pc::SetMousePosition(m.driverX, m.driverY);
      return true;
    }
    bool operator()(const Buttons& b) const {
      pc::SetMouseButtons(b.buttons);
      return true;
    }
    bool operator()(const Key& k) const {
      pc::PushKey(k.key);
      return true;
    }
    bool operator()(const Pause& p) const {
      nowMicros += p.micros;
      return true;
    }
    bool operator()(const Snap& s) const {
      TakeSnapshot(s.name);
      return false;
    }
    bool operator()(const Clock& c) const {
      SetTimeOfDay(c.seconds);
      return false;
    }
  };
  return std::visit(Runner{}, step.action);
}

}  // namespace

ScriptError::ScriptError(int lineNumber, const std::string& message)
    : std::runtime_error("script line " + std::to_string(lineNumber) + ": " +
                         message),
      line(lineNumber) {}

void Reset(double timeOfDay) {
  nowMicros = 0;
  startTimeOfDay = timeOfDay;
  lastInputMicros = 0;
  stallLimitMicros = std::llround(kDefaultStallLimitSeconds * 1e6);
  steps.clear();
  lastLine = 0;
  snapshots.clear();
  audio.clear();
  waits = {};
  feeder = nullptr;
  captureAudio = true;
}

void LoadScript(std::string_view script) {
  std::vector<Step> parsed = ParseScript(script);
  steps.assign(parsed.begin(), parsed.end());
}

void AppendScript(std::string_view script) {
  std::vector<Step> parsed = ParseScript(script);
  steps.insert(steps.end(), parsed.begin(), parsed.end());
}

bool ScriptFinished() { return steps.empty(); }
void SetScriptFeeder(std::function<void()> next) { feeder = std::move(next); }
int ScriptLine() { return lastLine; }

void TakeSnapshot(const std::string& name) {
  Snapshot snapshot;
  const std::uint8_t* page = pc::PagePixels(pc::VisiblePage());
  snapshot.page.assign(page, page + pc::kScreenWidth * pc::kScreenHeight);
  pc::RenderDisplay(snapshot.frame, true);
  snapshot.atMicros = nowMicros;
  snapshots[name] = std::move(snapshot);
}

bool HasSnapshot(const std::string& name) { return snapshots.count(name) > 0; }

const Snapshot& SnapshotNamed(const std::string& name) {
  auto found = snapshots.find(name);
  if (found == snapshots.end())
    throw std::out_of_range("no snapshot named '" + name + "'");
  return found->second;
}

double CurrentTimeOfDay() {
  double seconds =
      std::fmod(startTimeOfDay + static_cast<double>(nowMicros) / 1e6, 86400.0);
  return seconds < 0 ? seconds + 86400.0 : seconds;
}

void SetTimeOfDay(double seconds) {
  startTimeOfDay = seconds - static_cast<double>(nowMicros) / 1e6;
}

void AdvanceMicros(std::int64_t micros) { nowMicros += micros; }

void SetStallLimit(double seconds) {
  stallLimitMicros = std::llround(seconds * 1e6);
}

const std::vector<AudioChunk>& CapturedAudio() { return audio; }
void SetAudioCapture(bool on) { captureAudio = on; }
WaitCounts CountedWaits() { return waits; }

}  // namespace headless

void Start(int, char**) {}
std::int64_t NowMicros() { return headless::nowMicros; }
double StartTimeOfDay() { return headless::startTimeOfDay; }

void Wait(WaitKind kind, std::int64_t deadlineMicros, int repeats) {
  using namespace headless;
  waits.lastRepeats = repeats;
  switch (kind) {
    case WaitKind::Clock:
      ++waits.clock;
      nowMicros += kClockStepUs;
      CheckStall();
      return;
    case WaitKind::Device:
      ++waits.device;
      nowMicros = deadlineMicros != kNoDeadline && deadlineMicros > nowMicros
                      ? deadlineMicros
                      : nowMicros + kClockStepUs;
      CheckStall();
      return;
    case WaitKind::Input:
      ++waits.input;
      lastInputMicros = nowMicros;
      for (;;) {
        if (steps.empty() && feeder) feeder();
        if (steps.empty()) throw ScriptEnded();
        Step step = std::move(steps.front());
        steps.pop_front();
        bool taken = RunStep(step);
        lastInputMicros = nowMicros;
        if (taken) return;
      }
  }
}

void QueueAudio(const std::uint8_t* samples, std::size_t frames, int rateHz,
                int channels) {
  if (!headless::captureAudio) return;
  headless::AudioChunk chunk;
  chunk.samples.assign(samples,
                       samples + frames * static_cast<std::size_t>(channels));
  chunk.rateHz = rateHz;
  chunk.channels = channels;
  chunk.queuedAtMicros = headless::nowMicros;
  headless::audio.push_back(std::move(chunk));
}

void End() { throw headless::ProgramEnded(); }

}  // namespace host
