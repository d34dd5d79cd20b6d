// Recording and replaying: the script format reads back what it writes, a
// live session's recording replays to the same machine state at every wait
// point, a replay that leaves its recording stops, and a damaged recording
// is refused before anything runs.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/replay/fingerprint.h"
#include "platform/replay/replay_file.h"
#include "platform/replay/script.h"
#include "platform/replay/script_player.h"
#include "platform/session/session.h"
#include "support/machine.h"
#include "support/replay.h"
#include "support/temp_directory.h"

namespace {

namespace fs = std::filesystem;
using host::WaitKind;
namespace script = host::script;

using support::TempDirectory;

// Binary mode keeps the bytes as they are on disk. The live session test uses the text both to
// search for expected lines and to print with a failure.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each line must parse to exactly one step, and formatting that step must give the same characters
// back. The list therefore holds only the spellings that the formatter itself writes; another
// spelling of the same step could parse well and still fail here.
TEST(ScriptFormat, LinesReadBackAsWritten) {
  const char* const lines[] = {
      "move 100.5 50",
      "move -0.5 3",
      "press left",
      "press both",
      "release",
      "buttons 5",
      "key a",
      "key ENTER",
      "key F12",
      "key HOME",
      "key 0x23",    // '#' would start a comment
      "key 0x82",    // code page 437 e acute
      "key 0x0091",  // an extended key without a name
      "close at 12.5",
      "move 1 2 after 0.25",
      "release at 0.000001",
      "wait 2.5",
      "idle 7",
      "snap title",
      "clock 36000.123456",
      "env BLASTER=A220 I5 D1 T3",
      "env ODD=a\\x23b\\x5c\\x20",
      "check 0123456789abcdef",
      "check morlex.hsc fedcba9876543210",
      "end",
  };
  for (const char* line : lines) {
    const script::Script parsed = script::Parse(line);
    ASSERT_EQ(parsed.steps.size(), 1u) << line;
    EXPECT_EQ(script::FormatStep(parsed.steps[0]), line);
  }
  // The bytes include a NUL and a space, which must survive the trip through a text line. The
  // second file in the recording has no bytes at all: its data is written as "-", so the field is
  // still there to be read.
  const script::FileImage file{"MORLEX.HSC", {0, 1, 0xfe, 0x20}};
  const script::Script recording = script::Parse(
      "morlex-recording 1\n" + script::FormatFile(file) + "\nfile E 0 -\n");
  ASSERT_EQ(recording.files.size(), 2u);
  EXPECT_EQ(recording.files[0].name, file.name);
  EXPECT_EQ(recording.files[0].bytes, file.bytes);
  EXPECT_TRUE(recording.files[1].bytes.empty());
  EXPECT_EQ(script::FormatFile(recording.files[1]), "file E 0 -");
}

// The leading space reaches the value because it is written as \x20. The bare # starts a comment
// even inside a value, so "\x20a#b" gives a space and "a", and the b is lost.
TEST(ScriptFormat, EnvironmentValuesKeepTheirBytes) {
  const script::Script parsed = script::Parse("env X=\\x20a#b\n");
  const auto& env = std::get<script::Env>(parsed.steps.at(0).action);
  EXPECT_EQ(env.name, "X");
  EXPECT_EQ(env.value, " a");  // the comment cuts the rest
}

// The player's view of the machine at one wait point.
struct Observed {
  std::int64_t micros;
  support::DriverPoll mouse;
  std::string keys;
  // The time takes part in the comparison, so a replay that shows the same mouse and keys at
  // another microsecond still counts as different.
  bool operator==(const Observed&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Observed& o) {
  return out << o.micros << " us, " << o.mouse << ", keys '" << o.keys << "'";
}

// Real time that moves only when the session sleeps or a wait point does
// work, and events that the "player" makes at given real times.
class FakeLiveHost final : public host::session::LiveHost {
 public:
  std::int64_t RealMicros() override { return realMicros; }
  // Each call costs 7 microseconds, then runs the events that have come due, in time order. The
  // action is copied and its entry erased before it is called, because erasing destroys the stored
  // function.
  void Pump() override {
    realMicros += kPumpMicros;
    while (!events.empty() && events.begin()->first <= realMicros) {
      const auto action = events.begin()->second;
      events.erase(events.begin());
      action();
    }
  }
  // The sleep ends at the deadline or at the next event, whichever is earlier, and time never
  // moves backwards. With the clock at 100, an event at 300 and a deadline of 1000, it wakes at
  // 300, and Pump moves the clock to 307 and runs the event.
  void Sleep(std::int64_t untilMicros) override {
    ++sleeps;
    // As a real host, it looks around now and then while nothing comes.
    std::int64_t wake = untilMicros == host::kNoDeadline
                            ? realMicros + kLongestSleepMicros
                            : untilMicros;
    if (!events.empty()) wake = std::min(wake, events.begin()->first);
    realMicros = std::max(realMicros, wake);
    Pump();
  }

  static constexpr std::int64_t kPumpMicros = 7;
  static constexpr std::int64_t kLongestSleepMicros = 500000;
  std::int64_t realMicros = 0;
  std::multimap<std::int64_t, std::function<void()>> events;
  int sleeps = 0;
};

// The repeats go only to the live session's Wait. The script player is given just the kind and the
// deadline, so a replay has to match without them.
struct WaitPoint {
  WaitKind kind;
  std::int64_t deadlineMicros = host::kNoDeadline;
  int repeats = 1;
};

// A stretch of a game: start-up's busy pause, a poll loop, a sound that
// waits for its device, another pause and a poll loop that sleeps.
std::vector<WaitPoint> GameLikeWaits() {
  // The order fixes the indices that the live session test relies on: 0 to 299 are the first
  // pause, 300 to 305 the polls, 306 and 307 the device waits, 308 to 507 the second pause and 508
  // to 517 the last polls. Changing a count here means changing the loop over 300 to 306 there.
  std::vector<WaitPoint> waits;
  for (int i = 0; i < 300; ++i) waits.push_back({WaitKind::Clock});
  for (int i = 0; i < 6; ++i) waits.push_back({WaitKind::Input});
  waits.push_back({WaitKind::Device, 2'600'000, 0});
  // Ten microseconds is far below the deadline of the wait before it, so this covers a device wait
  // whose time has already passed.
  waits.push_back({WaitKind::Device, 10, 0});
  for (int i = 0; i < 200; ++i) waits.push_back({WaitKind::Clock});
  // The deadline of 0 has passed as well, while the repeats climb from 0 to 9 as they would in a
  // loop that keeps polling without news.
  for (int i = 0; i < 10; ++i) waits.push_back({WaitKind::Input, 0, i});
  return waits;
}

// Reads the mouse and the keys without letting the headless player's clock
// or script count: it idles through these waits.
Observed Observe(std::int64_t micros) {
  // Reading the keys empties the buffer, so each observation holds only what arrived since the one
  // before. The bar after each key keeps the boundaries visible when several keys arrive together.
  Observed observed{micros, support::PollMouseDriver(), ""};
  for (std::string key = pc::ReadKey(); !key.empty(); key = pc::ReadKey())
    observed.keys += key + "|";
  return observed;
}

void IdleTheHeadlessPlayer() {
  // Both the live run and its replay begin with this call, so neither inherits keys or a mouse
  // position from the other.
  support::FreshMachine();
  host::headless::LoadScript("idle 1000000000");
}

// The same list of waits is driven twice, first through a live session with events queued at set
// real times, then through a script player loaded with the recording. The machine is observed
// after every wait, and the two lists must agree entry by entry.
TEST(LiveSession, ItsRecordingReplaysToTheSameMachineAtEveryWaitPoint) {
  TempDirectory directory;
  const std::string path = (directory.Path() / "run.mrr").string();
  const std::vector<WaitPoint> waits = GameLikeWaits();

  IdleTheHeadlessPlayer();
  FakeLiveHost liveHost;
  using namespace host::session;
  // The explicit length is needed because the key starts with a NUL, which would otherwise end the
  // string at once.
  const std::string extendedKey("\0\x91", 2);
  // Typed during the first pause: reaches the buffer during the pause.
  liveHost.events.insert({120'000, [] { QueueKey("x"); }});
  liveHost.events.insert({150'000, [] { QueueKey("1"); }});
  // While the game polls: one event per poll, the two moves as one.
  liveHost.events.insert({400'000, [] {
                           QueueMouseMove(10, 20);
                           QueueMouseMove(12, 20);
                           QueueMouseButtons(1);
                           QueueMouseButtons(0);
                         }});
  // This move goes to where the pointer already is, so it must not show up as a change in the
  // count below.
  liveHost.events.insert({450'000, [] { QueueMouseMove(12, 20); }});
  // During the sound, during the second pause, and at the last polls.
  liveHost.events.insert({2'200'000, [] { QueueMouseMove(300, 100); }});
  liveHost.events.insert({2'700'000, [&] {
                           QueueMouseButtons(2);
                           QueueKey(extendedKey);
                         }});
  liveHost.events.insert({3'200'000, [] { QueueMouseButtons(0); }});
  std::string error;
  ASSERT_TRUE(StartLive(liveHost, {36000.25, "test", path}, error)) << error;
  std::vector<Observed> live;
  for (const WaitPoint& wait : waits) {
    host::session::Wait(wait.kind, wait.deadlineMicros, wait.repeats);
    if (wait.kind != WaitKind::Input) {
      // The session's clock may lag behind real time after a pause or a device wait, but must not
      // pass it.
      EXPECT_GE(liveHost.realMicros, host::session::NowMicros())
          << "the clock ran ahead";
    }
    live.push_back(Observe(host::session::NowMicros()));
  }
  EXPECT_EQ(host::session::StartTimeOfDay(), 36000.25);
  // An event left over would mean that the waits ended too early and part of the scenario was
  // never tried.
  EXPECT_TRUE(liveHost.events.empty());
  // The session has to be finished before its file is read, since the recording is expected to
  // contain the closing "end" line.
  Finish();

  const std::string recording = ReadText(path);
  script::Script parsed;
  ASSERT_TRUE(host::replay::ReadRecording(path, parsed, error)) << error;
  EXPECT_EQ(parsed.gameVersion, "test");
  IdleTheHeadlessPlayer();
  host::replay::ScriptPlayer player;
  player.Reset(0);
  player.Load(parsed.steps);
  // Reset was given 0, so this value can only have come from the loaded steps.
  EXPECT_EQ(player.StartTimeOfDay(), 36000.25);
  std::vector<Observed> replayed;
  for (const WaitPoint& wait : waits) {
    player.Wait(wait.kind, wait.deadlineMicros);
    replayed.push_back(Observe(player.NowMicros()));
  }
  // Finish throws when recorded steps remain that the program did not reach, so this shows that
  // the replay used up the whole recording.
  EXPECT_NO_THROW(player.Finish());
  ASSERT_EQ(live.size(), replayed.size());
  // The assertion stops at the first difference, as later ones would mostly follow from it, and
  // prints the recording to compare with.
  for (std::size_t i = 0; i < live.size(); ++i)
    ASSERT_EQ(live[i], replayed[i]) << "wait point " << i << "\n" << recording;

  // Gives the kind of the first wait point that saw exactly these keys. Keys that never arrived
  // give Input, which fails the expectations of Clock below.
  auto firstWithKeys = [&](const std::string& keys) {
    for (std::size_t i = 0; i < live.size(); ++i)
      if (live[i].keys == keys) return waits[i].kind;
    return WaitKind::Input;
  };
  EXPECT_EQ(firstWithKeys("x|"), WaitKind::Clock);
  EXPECT_EQ(firstWithKeys("1|"), WaitKind::Clock);
  EXPECT_EQ(firstWithKeys(extendedKey + "|"), WaitKind::Clock);
  int changes = 0;
  // The first poll is compared with index 299, the last wait of the pause, so a change at that
  // poll counts too. Three changes are expected: the merged move, the press and the release.
  for (std::size_t i = 300; i < 306; ++i)
    changes += live[i].mouse == live[i - 1].mouse ? 0 : 1;
  EXPECT_EQ(changes, 3) << recording;
  // The move was queued as 300, 100 at 2.2 s, during the device wait. It is recorded with x halved
  // to 150, and at 2.6 s, the deadline of that wait, which is when the game could first notice it.
  for (const char* line : {"\nkey 0x0091 at ", "\nmove 150 100 at 2.6\n",
                           "\nrelease after ", "\nidle ", "\nend\n"})
    EXPECT_NE(recording.find(line), std::string::npos) << line << recording;
}

// Everything a replay shows, hears and leaves behind.
struct RunOutcome {
  std::vector<std::vector<std::uint8_t>> pages;
  std::vector<std::vector<std::uint8_t>> sound;
  std::int64_t endMicros = 0, inputWaits = 0, clockWaits = 0;
  std::vector<std::uint8_t> scores;
  bool operator==(const RunOutcome&) const = default;
};

// Runs the tour with the extra steps appended and copies out everything to compare before the
// program run is destroyed at the end of the function.
RunOutcome ReplayTour() {
  support::ProgramRun run;
  RunOutcome outcome;
  const script::Script tour = support::ParsedScript(
      support::ReadTextFile(MORLEX_SOURCE_DIR "/docs/screenshots/tour.script"));
  // The menu from the game, then the high-score screen, which makes the
  // high-score file.
  script::Script steps = tour;
  for (const char* line :
       {"idle 1", "move 316 192", "idle 1", "press left", "idle 1", "release",
        "idle 1", "move 160 72", "idle 1", "press left", "idle 1", "release",
        "idle 1", "snap scores"})
    steps.steps.push_back(script::Parse(line).steps.at(0));
  EXPECT_EQ(run.Run(steps), support::RunEnd::ScriptEnded);
  for (const char* name : {"title", "menu", "game", "scores"})
    outcome.pages.push_back(host::headless::SnapshotNamed(name).page);
  for (const auto& chunk : host::headless::CapturedAudio())
    outcome.sound.push_back(chunk.samples);
  outcome.endMicros = host::NowMicros();
  outcome.inputWaits = host::headless::CountedWaits().input;
  outcome.clockWaits = host::headless::CountedWaits().clock;
  outcome.scores = run.FileBytes("morlex.hsc");
  return outcome;
}

TEST(Replay, TheSameScriptTwiceGivesTheSameRun) {
  const RunOutcome first = ReplayTour();
  const RunOutcome second = ReplayTour();
  // Two silent runs would compare equal, so the test first makes sure that there was sound, and a
  // score file of 1260 bytes.
  EXPECT_FALSE(first.sound.empty());
  EXPECT_EQ(first.scores.size(), 60u * 21u);
  EXPECT_TRUE(first == second);
}

// The refusal has to come from StartLive itself, with the path in the message, and not later when
// the session would write.
TEST(LiveSession, AnUnwritableRecordingIsRefusedAtTheStart) {
  FakeLiveHost liveHost;
  std::string error;
  EXPECT_FALSE(host::session::StartLive(
      liveHost, {0, "test", "/nonexistent-dir/run.mrr"}, error));
  EXPECT_NE(error.find("/nonexistent-dir/run.mrr"), std::string::npos);
}

TEST(ScriptPlayer, StepsTheGameCannotHaveReachedStopTheReplay) {
  struct Case {
    const char* what;
    const char* script;
    std::vector<WaitKind> waits;
    bool atFinish;  // the mismatch shows when the program ends
    int line;
  };
  const std::vector<WaitKind> input = {WaitKind::Input};
  const Case cases[] = {
      {"another picture", "check 0000000000000001\nmove 1 1\n", input, false,
       1},
      {"an unopened file", "check MORLEX.HSC 0000000000000001\nmove 1 1\n",
       input, false, 1},
      {"an event of a busy moment at a poll",
       "wait 1\nkey a at 0.5\n",
       {WaitKind::Input, WaitKind::Input},
       false,
       2},
      {"the recording's end while the game polls",
       "move 1 1\nend\n",
       {WaitKind::Input, WaitKind::Input},
       false,
       2},
      {"an end before the recording's", "move 1 1\nmove 2 2\nend\n", input,
       true, 2},
      {"an end among idle waits", "idle 3\nend\n", input, true, 1},
  };
  for (const Case& c : cases) {
    support::FreshMachine();
    host::replay::ScriptPlayer player;
    player.Reset(0);
    player.Load(script::Parse(c.script).steps);
    try {
      for (WaitKind kind : c.waits) player.Wait(kind, host::kNoDeadline);
      // Reaching this point means that no wait threw, which is right only for the cases whose
      // mismatch shows at the end.
      ASSERT_TRUE(c.atFinish) << c.what << ": no mismatch while it ran";
      player.Finish();
      ADD_FAILURE() << c.what << ": accepted";
    } catch (const host::replay::ReplayMismatch& mismatch) {
      EXPECT_EQ(mismatch.line, c.line) << c.what << ": " << mismatch.what();
    }
  }
}

TEST(ScriptPlayer, ChecksPassOnTheSamePictureAndFile) {
  support::FreshMachine();
  TempDirectory directory;
  const std::string hsc = directory.Write("morlex.hsc", "scores");
  // A check of a file that was never opened is a mismatch, as the table above shows, so the file
  // is opened and closed once before the player runs.
  const int handle =
      pc::OpenFile(pc::DosPathOf(hsc), pc::FileMode::Random);  // as the game
  ASSERT_NE(handle, 0);
  pc::CloseFile(handle);
  // An empty name makes the check one of the visible picture. Building the lines with FormatStep
  // also shows that computed fingerprints survive being written and parsed.
  const std::string steps =
      script::FormatStep(
          {script::Check{"", host::replay::VisiblePictureFingerprint()}}) +
      "\n" +
      script::FormatStep({script::Check{
          "morlex.hsc", host::replay::Fingerprint("scores", 6)}}) +
      "\nend\n";
  host::replay::ScriptPlayer player;
  player.Reset(0);
  player.Load(script::Parse(steps).steps);
  // No wait is made at all, so the checks and the end must be accepted by Finish without one.
  EXPECT_NO_THROW(player.Finish());
}

TEST(ReplayFile, DamagedRecordingsAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    std::string text;
    const char* reason;
  };
  const std::string head = "morlex-recording 1\nversion 0.1.0\n";
  // In the binary case the literal is split after \x7f because E is also a hex digit and would be
  // read as part of the escape. The length of 8 keeps the two NULs at its end.
  const Case cases[] = {
      {"empty", "", "not a MORLEX recording"},
      {"a plain script", "move 1 1\nclick 2 2\n", "not a MORLEX recording"},
      {"binary",
       std::string("\x7f"
                   "ELF\x02\x01\0\0",
                   8),
       "not a MORLEX recording"},
      {"cut off", head + "clock 36000\nmove 10", "truncated"},
      {"an unknown line", head + "teleport 3 4\n", "line 3: unknown step"},
      {"another format", "morlex-recording 2\n", "format 2 is not known"},
      {"a second start", head + "morlex-recording 1\n", "first line"},
      {"a huge wait", head + "wait 1e300\n", "out of range"},
      {"a huge idle", head + "idle 99999999999999999\n", "whole number"},
      {"a negative pause", head + "move 1 1 after -2\n", "out of range"},
      {"a huge time", head + "key a at 1e12\n", "out of range"},
      {"a far position", head + "move 99999 5\n", "driver's range"},
      {"not a number", head + "wait 0x10\n", "not a number"},
      {"infinity", head + "wait inf\n", "not a number"},
      {"short file bytes", head + "file MORLEX.HSC 3 0102\n", "not 3 bytes"},
      {"a file path", head + "file ../../x 1 00\n", "not a DOS file name"},
      {"a second file copy",
       head + "file MORLEX.HSC 1 00\nfile MORLEX.HSC 1 00\n", "second copy"},
      {"too large a file", head + "file MORLEX.HSC 99999999 00\n",
       "whole number"},
      {"a bad fingerprint", head + "check 12345\n", "16 hex digits"},
      {"a line after the end", head + "end\nmove 1 1\n", "already ended"},
      {"a bad snapshot name", head + "snap ../evil\n", "snapshot name"},
  };
  TempDirectory directory;
  for (const Case& c : cases) {
    const std::string path = directory.Write("bad.mrr", c.text);
    script::Script recording;
    std::string error;
    EXPECT_FALSE(host::replay::ReadRecording(path, recording, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos)
        << c.what << ": " << error;
    // The message must name the file as well as the reason.
    EXPECT_NE(error.find(path), std::string::npos) << c.what << ": " << error;
  }
  script::Script recording;
  std::string error;
  EXPECT_FALSE(host::replay::ReadRecording(
      (directory.Path() / "missing.mrr").string(), recording, error));
  EXPECT_NE(error.find("no such file"), std::string::npos) << error;
  EXPECT_FALSE(
      host::replay::ReadRecording(directory.Path().string(), recording, error));
  EXPECT_NE(error.find("not a file"), std::string::npos) << error;
}

}  // namespace
