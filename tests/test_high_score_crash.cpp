// The high-score file under the worst a machine does to it: the game
// killed at random moments while it stores record after record, a full
// disk and a file that cannot be written. The game itself runs in a child
// process on the headless host, down to the same positioned, flushed writes
// that a player's game makes, so that it can be killed and, for the disk
// cases, given a file system of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "app/globals.h"
#include "app/startup.h"
#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "support/game_script.h"
#include "support/machine.h"
#include "support/score_file.h"
#include "support/screen.h"
#include "support/temp_directory.h"
#include "ui/high_score_update.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kRecordBytes = support::kScoreRecordBytes;
constexpr int kSkipped = 77;

using support::EmptyFile;
using support::Record;
using support::TempDirectory;

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string{std::istreambuf_iterator<char>(in), {}};
}

// Write number k of the child stores a time that beats every earlier one,
// in record k % 60 + 1.
int WrittenRecord(std::int64_t k) { return static_cast<int>(k % 60) + 1; }
std::uint32_t WrittenSeconds(std::int64_t k) {
  return static_cast<std::uint32_t>(1000000 - k);
}

void ApplyWrite(std::string& file, std::int64_t k) {
  const int recordNo = WrittenRecord(k);
  file.replace(static_cast<std::size_t>(recordNo - 1) * kRecordBytes,
               kRecordBytes,
               Record(5 * recordNo, "Nameless Person", WrittenSeconds(k)));
}

// The graphics screens of a game in the directory, sound off.
void StartGameIn(const fs::path& directory) {
  support::FreshScreen({.dataPath = pc::DosPathOf(directory.string()) + "\\"});
  pc::SetOverlayDirectory("");
}

// The child: wins with ever faster times from write `first` on, each
// stored by the game's own high-score update with the name keyboard's OK,
// and says on `ready` when the first write is about to begin.
[[noreturn]] void StoreRecordsForever(const fs::path& directory,
                                      std::int64_t first, int ready) {
  try {
    StartGameIn(directory);
    const char go = 1;
    if (write(ready, &go, 1) != 1) _exit(1);
    for (std::int64_t k = first;; ++k) {
      mineCount = static_cast<std::int16_t>(5 * WrittenRecord(k));
      gameClock = static_cast<float>(WrittenSeconds(k));
      // The keyboard's OK pressed; the release of the last one comes first.
      pc::SetMouseButtons(0);
      pc::SetMousePosition(2 * 216, 144);
      host::headless::LoadScript("wait 0\nwait 0\npress left\n");
      RecordHighScore();
      if (highScoreFaultShown != 0) _exit(2);
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "child: %s\n", failure.what());
  }
  _exit(3);
}

TEST(HighScoreCrash, AKillAtAnyMomentLeavesEachRecordOldOrNew) {
  const TempDirectory data;
  ASSERT_FALSE(data.Path().empty());
  const fs::path file = data.Path() / "morlex.hsc";
  std::mt19937 random(20240611);
  // What the file held after every write made so far.
  std::optional<std::string> state;
  std::int64_t writes = 0;
  int killedWhileCreating = 0;
  for (int trial = 0; trial < 100; ++trial) {
    // The first trials start without a file and kill its creation.
    if (trial < 10) {
      fs::remove(file);
      state.reset();
      writes = 0;
    }
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      StoreRecordsForever(data.Path(), writes, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    char go = 0;
    ASSERT_EQ(read(pipeEnds[0], &go, 1), 1) << "the child did not start";
    close(pipeEnds[0]);
    const int delayUs = std::uniform_int_distribution<int>(
        0, trial < 10 ? 3000 : 20000)(random);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status))
        << "the child stopped by itself with status " << WEXITSTATUS(status);

    const std::optional<std::string> bytes = ReadFile(file);
    if (!state) {
      // Killed before or while the file was created: no file, the empty
      // one that an open makes, or the whole new file.
      if (!bytes || bytes->empty()) {
        ++killedWhileCreating;
        continue;
      }
      state = EmptyFile();
    }
    ASSERT_TRUE(bytes) << "trial " << trial << ": the file is gone";
    ASSERT_EQ(bytes->size(), 1260u) << "trial " << trial;
    // The file must be what some number of whole writes made of it.
    std::int64_t made = writes;
    constexpr std::int64_t kMostWritesPerTrial = 1000000;
    while (*bytes != *state && made < writes + kMostWritesPerTrial)
      ApplyWrite(*state, made++);
    ASSERT_EQ(*bytes, *state)
        << "trial " << trial << ": a record is neither old nor new";
    writes = made;
  }
  EXPECT_GT(writes, 100) << "the kills came before any record was written";
  RecordProperty("writes", static_cast<int>(writes));
  RecordProperty("killedWhileCreating", killedWhileCreating);
}

// The child of the disk cases: a file system of its own, a tmpfs in a
// private mount namespace (as root, or in a user namespace of its own).
bool MountPrivateTmpfs(const fs::path& at, const char* options) {
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
    return false;
  return mount("morlex-test", at.c_str(), "tmpfs", 0, options) == 0;
}

// Fills the file system until nothing more fits.
void FillUp(const fs::path& directory) {
  std::ofstream filler(directory / "filler", std::ios::binary);
  const std::string block(4096, 'x');
  for (int i = 0; i < 1 << 20 && filler.write(block.data(), block.size()); ++i)
    filler.flush();
}

// The whole program as a player runs it: a game of 5 mines won (the record
// is beaten, the name asked for and its OK pressed), a game lost, QUIT.
// Returns what went wrong, "" when the game told of the fault once, on the
// name keyboard already when `toldBeforeTheName`, and played on.
std::string PlayThroughAFault(const fs::path& directory,
                              bool toldBeforeTheName) {
  auto start = [&](const support::Script& script) {
    support::FreshMachine();
    pc::SetDataDirectoryCandidates({directory.string()});
    pc::SetWideSearchEnabled(false);
    pc::SetOverlayDirectory("");
    return support::Run(script, RunMorlex);
  };
  support::Script script;
  script.Key("2").Click(232, 152).Click(100, 64);
  for (int i = 0; i < 15; ++i) script.Click(160, 120);
  script.Click(220, 144);
  if (start(script) != support::RunEnd::ScriptEnded || mineCount != 5)
    return "the first game did not start";
  support::View view = support::CoveredView();
  const support::Minefield field = support::Minefield::FromGrid();
  for (auto [c, r] : field.ClicksToWin(view)) {
    auto [x, y] = support::CellPoint(c, r);
    script.Click(x, y);
  }
  script.Click(200, 96).Snap("asked").Click(216, 144).Snap("menu");
  script.Click(100, 64).Click(220, 144);
  if (start(script) != support::RunEnd::ScriptEnded)
    return "the second game did not start";
  auto [mc, mr] = support::Minefield::FromGrid().FirstMine();
  auto [x, y] = support::CellPoint(mc, mr);
  script.Click(x, y).Click(200, 96).Click(160, 128);
  if (start(script) != support::RunEnd::ProgramEnded)
    return "the program did not play on to QUIT";
  if (highScoreFaultShown != 1) return "the fault was not told";

  // One line across the bottom, on the name keyboard and under the menu, as
  // the high-score screen shows it.
  const auto line = support::GoldenPicture("high_scores_fault");
  for (const char* shot : {"asked", "menu"}) {
    if (std::string(shot) == "asked" && !toldBeforeTheName) continue;
    const auto& seen = support::Snapped(shot);
    for (int yy = 189; yy <= 196; ++yy)
      for (int xx = 40; xx <= 279; ++xx)
        if (seen[yy * 320 + xx] != line[yy * 320 + xx])
          return std::string("no fault line on the ") + shot + " picture";
  }
  return "";
}

// Runs `check` in a child with a tmpfs at `mountPoint`; the child's exit
// status says how it went, its last words are on standard error.
int RunWithOwnDisk(const fs::path& mountPoint, const char* options,
                   const std::function<std::string()>& check) {
  const pid_t child = fork();
  if (child == 0) {
    if (!MountPrivateTmpfs(mountPoint, options)) _exit(kSkipped);
    std::string problem;
    try {
      problem = check();
    } catch (const std::exception& failure) {
      problem = failure.what();
    }
    if (!problem.empty()) std::fprintf(stderr, "child: %s\n", problem.c_str());
    _exit(problem.empty() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(HighScoreCrash, AFullDiskIsToldOnceAndTheGamePlaysOn) {
  const TempDirectory place;
  const int status = RunWithOwnDisk(place.Path(), "size=512k", [&] {
    place.HoldGameData();
    FillUp(place.Path());
    std::string problem = PlayThroughAFault(place.Path(), true);
    const auto left = ReadFile(place.Path() / "morlex.hsc");
    if (problem.empty() && left && !left->empty() && left->size() != 1260)
      problem = "a torn high-score file of " + std::to_string(left->size());
    for (const auto& entry : fs::directory_iterator(place.Path()))
      if (problem.empty() && entry.path().extension() == ".tmp")
        problem = "a temporary file is left: " + entry.path().string();
    return problem;
  });
  if (status == kSkipped) GTEST_SKIP() << "no tmpfs of our own can be mounted";
  EXPECT_EQ(status, 0);
}

TEST(HighScoreCrash, AReadOnlyFileIsToldOnceAndKeptAsItWas) {
  const TempDirectory place;
  const int status = RunWithOwnDisk(place.Path(), "size=4m", [&] {
    place.HoldGameData();
    const fs::path file = place.Path() / "morlex.hsc";
    std::string held = EmptyFile();
    held.replace(0, kRecordBytes, Record(5, "Held", 30000));
    std::ofstream(file, std::ios::binary) << held;
    // A read-only bind of the file itself: not even root writes through it.
    if (mount(file.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
        mount(nullptr, file.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
              nullptr) != 0)
      return std::string("the file could not be made read-only");
    std::string problem = PlayThroughAFault(place.Path(), false);
    if (problem.empty() && ReadFile(file) != held)
      problem = "the read-only file changed";
    return problem;
  });
  if (status == kSkipped) GTEST_SKIP() << "no tmpfs of our own can be mounted";
  EXPECT_EQ(status, 0);
}

}  // namespace
