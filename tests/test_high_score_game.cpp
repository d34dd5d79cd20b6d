// Whole runs of the program: a game won, the winner's name typed, the
// record listed, the program quit and started again with the record still
// there.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/startup.h"
#include "platform/headless/headless.h"
#include "platform/pc/dos.h"
#include "scores_fixture.h"
#include "screen_check.h"
#include "support/dos_sandbox.h"
#include "support/machine.h"

namespace {

namespace headless = host::headless;
using screencheck::ShowsText;

// Player steps, each after a step that changes nothing, so that the first
// poll of a mouse wait, which only notes the state, never swallows one.
class Script {
 public:
  Script& Step(const std::string& step) {
    text_ += "wait 0\n" + step + "\n";
    return *this;
  }
  Script& Click(int x, int y) {
    return Step("move " + std::to_string(x) + " " + std::to_string(y))
        .Step("press left")
        .Step("release");
  }
  Script& Snap(const std::string& name) {
    text_ += "snap " + name + "\n";
    return *this;
  }
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};

// Answers the sound question with "2", presses the title's OK.
Script StartUp() {
  Script script;
  script.Step("key 2").Click(232, 152);
  return script;
}

// A new game with the 80 mines of the start, and the player thinking for a
// while before the first click.
void NewGameWithEightyMines(Script& script) {
  script.Click(96, 64).Click(220, 144).Step("wait 71.7");
}

void ListAndQuit(Script& script) {
  script.Click(160, 64).Snap("list").Click(280, 168).Click(160, 128);
}

int CountMines(int col, int row) {
  int count = 0;
  for (int dc = -1; dc <= 1; ++dc)
    for (int dr = -1; dr <= 1; ++dr) count += mineGrid[col + dc][row + dr];
  return count;
}

TEST(HighScoreRun, AWonGameIsListedAndStillListedAfterARestart) {
  support::DosSandbox drive;
  namespace fs = std::filesystem;
  drive.MakeDirectory(scorestest::kDataDir);
  for (const auto& entry : fs::directory_iterator(MORLEX_BINARY_DIR "/data"))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), drive.Host(scorestest::kDataDir) + "/" +
                                      entry.path().filename().string());
  auto start = [&](const std::string& script) {
    support::FreshMachine();
    pc::SetDriveRoot(drive.Root());
    pc::SetDosCurrentDirectory(drive.Root());
    pc::SetDataDirectoryCandidates({drive.Host(scorestest::kDataDir)});
    pc::SetWideSearchEnabled(false);
    pc::SetLockWaitMicros(0);
    return support::RunScripted(script, RunMorlex);
  };

  // The board is the same in every run from the same start, so the clicks
  // that win it are found by playing up to the board and looking at it,
  // then again with the clicks so far, until the game is won.
  std::vector<std::pair<int, int>> clicks;
  for (int round = 0; round < 600; ++round) {
    Script script = StartUp();
    NewGameWithEightyMines(script);
    for (const auto& [col, row] : clicks)
      script.Click(10 * col + 4, 10 * row + 4);
    ASSERT_EQ(start(script.Text()), support::RunEnd::ScriptEnded);
    if (gameState == 1) break;
    ASSERT_EQ(gameState, 0) << "the game goes on";
    std::optional<std::pair<int, int>> zero;
    std::vector<std::pair<int, int>> numbered;
    for (int row = 1; row <= 18; ++row)
      for (int col = 1; col <= 30; ++col) {
        if (mineGrid[col][row] != 0 || viewGrid[col][row] != 9) continue;
        if (CountMines(col, row) == 0) {
          if (!zero) zero = {{col, row}};
        } else {
          numbered.emplace_back(col, row);
        }
      }
    // A zero opens a region, so only one at a time; numbered cells open
    // only themselves and can all go once no zero is left.
    if (zero)
      clicks.push_back(*zero);
    else
      clicks.insert(clicks.end(), numbered.begin(), numbered.end());
  }
  ASSERT_EQ(gameState, 1) << "won";

  Script script = StartUp();
  NewGameWithEightyMines(script);
  for (const auto& [col, row] : clicks)
    script.Click(10 * col + 4, 10 * row + 4);
  script
      .Click(204, 100)   // the result's OK
      .Click(228, 86)    // M
      .Click(132, 86)    // E
      .Click(216, 144);  // OK
  ListAndQuit(script);
  ASSERT_EQ(start(script.Text()), support::RunEnd::ProgramEnded);

  const std::string file = drive.Read(scorestest::kScoreFile);
  ASSERT_EQ(file.size(), 1260u);
  const std::string record = file.substr(15 * 21, 21);
  EXPECT_EQ(record.substr(0, 17),
            scorestest::Record(80, "ME", 0).substr(0, 17));
  const std::int32_t seconds = static_cast<std::uint8_t>(record[17]) |
                               static_cast<std::uint8_t>(record[18]) << 8 |
                               static_cast<std::uint8_t>(record[19]) << 16 |
                               static_cast<std::uint8_t>(record[20]) << 24;
  EXPECT_GT(seconds, 0);
  EXPECT_EQ(file,
            scorestest::WithRecord(scorestest::EmptyFile(), 16,
                                   scorestest::Record(80, "ME", seconds)));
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
  ASSERT_EQ(start(again.Text()), support::RunEnd::ProgramEnded);
  listsTheRecord(headless::SnapshotNamed("list").page);
  EXPECT_EQ(drive.Read(scorestest::kScoreFile), file);
}

}  // namespace
