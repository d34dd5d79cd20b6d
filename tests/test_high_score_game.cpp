// Whole runs of the program: a game won, the winner's name typed, the
// record listed, the program quit and started again with the record still
// there.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "app/globals.h"
#include "app/startup.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "support/dos_sandbox.h"
#include "support/game_script.h"
#include "support/machine.h"
#include "support/scores_test.h"
#include "support/screen.h"

namespace {

namespace headless = host::headless;
using support::Script;
using support::ShowsText;

// Answers the sound question with "2", presses the title's OK.
Script StartUp() {
  Script script;
  script.Key("2").Click(232, 152);
  return script;
}

void ListAndQuit(Script& script) {
  script.Click(160, 64).Snap("list").Click(280, 168).Click(160, 128);
}

TEST(HighScoreRun, AWonGameIsListedAndStillListedAfterARestart) {
  support::DosSandbox drive;
  namespace fs = std::filesystem;
  drive.MakeDirectory(support::kDataDir);
  for (const auto& entry : fs::directory_iterator(MORLEX_BINARY_DIR "/data"))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), drive.Host(support::kDataDir) + "/" +
                                      entry.path().filename().string());
  // Each start is a fresh machine on the same drive.
  auto start = [&](const Script& script) {
    support::FreshMachine();
    pc::SetDriveRoot(drive.Root());
    pc::SetDosCurrentDirectory(drive.Root());
    pc::SetDataDirectoryCandidates({drive.Host(support::kDataDir)});
    pc::SetWideSearchEnabled(false);
    return support::Run(script, RunMorlex);
  };

  // A new game with the 80 mines of the start, and the player thinking for
  // a while before the first click. The same start gives the same board, so
  // the clicks that win it are found by playing up to it once.
  Script script = StartUp();
  script.Click(96, 64).Click(220, 144).Wait(71.7);
  ASSERT_EQ(start(script), support::RunEnd::ScriptEnded);
  support::View view = support::CoveredView();
  for (const auto& [c, r] : support::Minefield::FromGrid().ClicksToWin(view)) {
    const auto [x, y] = support::CellPoint(c, r);
    script.Click(x, y);
  }
  script
      .Click(204, 96)    // the result's OK
      .Click(228, 88)    // M
      .Click(132, 88)    // E
      .Click(216, 144);  // OK
  ListAndQuit(script);
  ASSERT_EQ(start(script), support::RunEnd::ProgramEnded);

  const std::string file = drive.Read(support::kScoreFile);
  ASSERT_EQ(file.size(), 1260u);
  const std::string record = file.substr(15 * 21, 21);
  const std::int32_t seconds = static_cast<std::uint8_t>(record[17]) |
                               static_cast<std::uint8_t>(record[18]) << 8 |
                               static_cast<std::uint8_t>(record[19]) << 16 |
                               static_cast<std::uint8_t>(record[20]) << 24;
  EXPECT_GE(seconds, 72) << "the game's time, thinking included";
  EXPECT_EQ(file, support::WithRecord(support::EmptyFile(), 16,
                                      support::Record(80, "ME", seconds)));
  char time[16];
  std::snprintf(time, sizeof time, "%02d:%02d", seconds / 60, seconds % 60);

  auto listsTheRecord = [&](const support::Picture& list) {
    EXPECT_TRUE(ShowsText(list, 20, 55, "80", 15, 0));
    EXPECT_TRUE(ShowsText(list, 80, 55, "ME             ", 7, 0));
    EXPECT_TRUE(ShowsText(list, 200, 55, time, 7, 0));
    EXPECT_TRUE(ShowsText(list, 20, 65, std::string(38, ' '), 15, 0))
        << "one line only";
  };
  listsTheRecord(headless::SnapshotNamed("list").page);

  Script again = StartUp();
  ListAndQuit(again);
  ASSERT_EQ(start(again), support::RunEnd::ProgramEnded);
  listsTheRecord(headless::SnapshotNamed("list").page);
  EXPECT_EQ(drive.Read(support::kScoreFile), file);
}

}  // namespace
