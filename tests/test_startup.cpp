#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/globals.h"
#include "app/random.h"
#include "app/startup.h"
#include "platform/devices/devices.h"
#include "platform/devices/internal.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "support/dos_sandbox.h"
#include "support/machine.h"

namespace {

constexpr std::uint8_t kBanner = 0x1E;    // yellow on blue
constexpr std::uint8_t kPlain = 0x07;     // light grey on black
constexpr std::uint8_t kPrompt = 0x4E;    // yellow on red
constexpr std::uint8_t kBlinking = 0xCE;  // blinking yellow on red

std::string Frame(char left, int width, char right) {
  return left + std::string(width, '\xCD') + right;
}
std::string Framed(std::string_view text) {
  return '\xBA' + std::string(text) + '\xBA';
}

// A click as a player makes it: the pointer rests a moment before the
// button goes down and while it is held, as it does for many polls in a
// real run.
std::string Click(int x, int y) {
  const std::string at = std::to_string(x) + " " + std::to_string(y);
  return "move " + at + "\nwait 0.05\npress left\nwait 0.05\nrelease\n";
}

std::string ShippedFont() {
  std::ifstream in(MORLEX_BINARY_DIR "/data/MORLEX.FNT", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A fresh machine and an empty drive of its own for every run; a test puts
// the font where it wants it.
class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = ShippedFont();
    ASSERT_FALSE(font_.empty()) << "the build's font file is missing";
    Restart();
  }

  // A fresh machine on a fresh, empty drive. The old drive goes first: its
  // clean-up puts the DOS settings back.
  void Restart(double startTimeOfDay = 36000.0) {
    sandbox_.reset();
    support::FreshMachine(startTimeOfDay);
    sandbox_ = std::make_unique<support::DosSandbox>();
  }
  void TearDown() override { sandbox_.reset(); }

  support::RunEnd Run(std::string_view script) {
    return support::RunScripted(script, [] { RunStartUp(); });
  }

  std::unique_ptr<support::DosSandbox> sandbox_;
  std::string font_;
};

// A run of cells on one row: its characters and the attribute they share.
struct Span {
  int row, column;
  std::string text;
  std::uint8_t attribute;
};

void ExpectSpans(const std::vector<Span>& spans) {
  for (const Span& span : spans) {
    for (std::size_t i = 0; i < span.text.size(); ++i) {
      const int column = span.column + static_cast<int>(i);
      const pc::TextCell cell = pc::ReadTextCell(span.row, column);
      EXPECT_EQ(cell.character, static_cast<std::uint8_t>(span.text[i]))
          << "row " << span.row << " column " << column;
      EXPECT_EQ(cell.attribute, span.attribute)
          << "row " << span.row << " column " << column;
    }
  }
}

TEST_F(StartUp, BannerProgressAndQuestionInTheirColours) {
  sandbox_->Write("MORLEX.FNT", font_);
  ASSERT_EQ(Run("key 1\n"), support::RunEnd::Returned);

  const std::string title = " MORLEX - Tandor Fieldsearch ";
  const std::string credit = support::TextRow(3);
  ASSERT_EQ(credit.size(), 31u) << "the credit line must close the banner";
  const std::string sound = " [1] Play Morlex with Sound Effects!   ";
  const std::string noSound = " [2] They don't work on my computer... ";
  ExpectSpans({
      {1, 0, Frame('\xC9', 29, '\xBB'), kBanner},
      {2, 0, Framed(title), kBanner},
      {3, 0, credit, kBanner},
      {4, 0, Frame('\xC8', 29, '\xBC'), kBanner},
      {6, 0, " Mouse Initialization...[OK]", kPlain},
      {7, 0, " Detecting working directory...[OK]", kPlain},
      {8, 0, " Loading Font...[OK]", kPlain},
      {10, 0, Frame('\xC9', 39, '\xBB'), kBanner},
      {11, 0, Framed(sound), kBanner},
      {12, 0, Framed(noSound), kBanner},
      {13, 0, Frame('\xC8', 39, '\xBC'), kBanner},
      {15, 0, Frame('\xC9', 29, '\xBB'), kPrompt},
      {16, 0, "\xBA ", kPrompt},
      {16, 2, "Please make your selection.", kBlinking},
      {16, 29, " \xBA", kPrompt},
      {17, 0, Frame('\xC8', 29, '\xBC'), kPrompt},
  });
  EXPECT_EQ(credit.front(), '\xBA');
  EXPECT_EQ(credit.back(), '\xBA');
  // The empty lines print nothing; the text right of every line is
  // untouched.
  for (int row : {0, 5, 9, 14, 18})
    EXPECT_EQ(support::TextRow(row), "") << "row " << row;
  ExpectSpans({{2, 31, "  ", kPlain}, {16, 31, "  ", kPlain}});
  EXPECT_EQ(gameState, 1);
  EXPECT_EQ(mineCount, 80);
  EXPECT_EQ(boardSaved, 0);
  EXPECT_EQ(dataPath, "");
}

// The mouse is set up for the graphics screens before the question: the
// driver's pointer stays hidden in text mode and has the ranges of the
// 320 x 200 picture.
TEST_F(StartUp, LeavesTheMouseReadyButHidden) {
  sandbox_->Write("MORLEX.FNT", font_);
  ASSERT_EQ(Run("key 1\n"), support::RunEnd::Returned);
  EXPECT_FALSE(pc::CurrentMousePointer().shown);
  host::headless::LoadScript("wait 0\nwait 0\n");
  pc::SetMousePosition(-100, -100);
  EXPECT_EQ(support::PollMouseDriver(), (support::DriverPoll{-2, -2, 0}));
  pc::SetMousePosition(1000, 1000);
  EXPECT_EQ(support::PollMouseDriver(), (support::DriverPoll{636, 198, 0}));
}

constexpr int kKeepsWaiting = -1;

struct AnswerCase {
  const char* name;
  const char* typedEarly;  // one key per character, waiting before start-up
  const char* script;      // typed while the question is shown
  int soundOn;             // or kKeepsWaiting
};

TEST_F(StartUp, SoundQuestionAnswers) {
  const AnswerCase cases[] = {
      {"1 plays sound", "", "key 1\n", 1},
      {"Enter plays sound", "", "key ENTER\n", 1},
      {"2 keeps sound off", "", "key 2\n", 0},
      {"other keys are ignored", "",
       "key a\nkey F1\nkey ESC\nkey SPACE\nkey 3\nkey 2\n", 0},
      {"no answer, no end", "", "key a\nkey 0\nkey F10\nwait 5\n",
       kKeepsWaiting},
      {"the first answer counts", "", "key 2\nkey 1\n", 0},
      {"a key typed early is lost", "2", "key 1\n", 1},
      {"an answer typed early is lost too", "1", "", kKeepsWaiting},
      {"the second key typed early answers", "x2", "", 0},
      {"of two early answers the second counts", "2\r", "", 1},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    sandbox_->Write("MORLEX.FNT", font_);
    for (const char* key = c.typedEarly; *key != '\0'; ++key)
      pc::PushKey(std::string(1, *key));
    if (c.soundOn == kKeepsWaiting) {
      EXPECT_EQ(Run(c.script), support::RunEnd::ScriptEnded);
    } else {
      EXPECT_EQ(Run(c.script), support::RunEnd::Returned);
      EXPECT_EQ(soundOn, c.soundOn);
    }
  }
}

struct MissingCase {
  const char* name;
  const char* fontAt;  // "" for nowhere
  std::vector<std::string> lastRows;
};

// Each failure ends the program after its own lines, before the question.
TEST_F(StartUp, MissingFilesEndTheProgramWithTheirMessages) {
  const MissingCase cases[] = {
      {"no font on the drive",
       "",
       {" Detecting working directory...", "",
        " ERROR: Could not detect working directory.",
        "        There is a file missing (MORLEX.FNT)", ""}},
      {"an empty font file in the data directory",
       "games/morlex/MORLEX.FNT",
       {" Detecting working directory...[OK]",
        " Fatal Error: Couldn't find file MORLEX.FNT"}},
  };
  for (const MissingCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    if (*c.fontAt != '\0') {
      sandbox_->Write(c.fontAt, "");
      pc::SetDataDirectoryCandidates({sandbox_->Host("games/morlex")});
    }
    // The font error waits for a key before it ends.
    EXPECT_EQ(Run("key x\n"), support::RunEnd::ProgramEnded);
    const int firstRow = 7;
    for (std::size_t i = 0; i < c.lastRows.size(); ++i)
      EXPECT_EQ(support::TextRow(firstRow + static_cast<int>(i)),
                c.lastRows[i]);
    EXPECT_EQ(support::TextRow(firstRow + static_cast<int>(c.lastRows.size())),
              "");
    EXPECT_EQ(support::TextRow(6), " Mouse Initialization...[OK]");
  }
}

// Start-up seeds the generator from the clock: games started at other
// times of day get other mines.
TEST_F(StartUp, SeedsTheGeneratorFromTheTimeOfDay) {
  const auto firstDraws = [this](double timeOfDay) {
    Restart(timeOfDay);
    sandbox_->Write("MORLEX.FNT", font_);
    SeedRandom(0.0f);
    EXPECT_EQ(Run("key 1\n"), support::RunEnd::Returned);
    std::vector<float> draws;
    for (int i = 0; i < 8; ++i) draws.push_back(Random());
    return draws;
  };
  const std::vector<float> morning = firstDraws(36000.0);
  EXPECT_EQ(firstDraws(36000.0), morning);
  EXPECT_NE(firstDraws(36000.5), morning);
  EXPECT_NE(firstDraws(72000.0), morning);
}

// After the answer the title screen takes over in the graphics mode and
// hands on to the menu, whose QUIT ends the program.
TEST_F(StartUp, TheAnswerLeadsThroughTheTitleToTheMenu) {
  sandbox_->Write("MORLEX.FNT", font_);
  const support::RunEnd end = support::RunScripted(
      "key 2\n" + Click(230, 152) + Click(160, 130), [] { RunMorlex(); });
  // QUIT ends the program on the press, before the release.
  EXPECT_EQ(end, support::RunEnd::ProgramEnded);
  EXPECT_FALSE(host::headless::ScriptFinished());
  EXPECT_TRUE(pc::GraphicsModeOn());
  EXPECT_EQ(pc::VisiblePage(), 0);
  EXPECT_EQ(soundOn, 0);
}

// NEW GAME picked in the menu opened from a game builds the next game at
// once: the main loop goes back to the menu only after a finished game.
TEST_F(StartUp, NewGameFromInsideAGameStartsTheNextOneDirectly) {
  const std::string newGame = Click(96, 68);
  const std::string mineCountOk = Click(220, 142);
  const std::string toFirstGame =
      "key 2\n" + Click(230, 152) + newGame + mineCountOk;
  // A click on the frame around the board opens the menu.
  const std::string toSecondGame =
      toFirstGame + Click(5, 5) + newGame + mineCountOk;
  for (const std::string& script : {toFirstGame, toSecondGame}) {
    Restart();
    sandbox_->Write("MORLEX.FNT", font_);
    // The script runs out while the game waits for its first click.
    EXPECT_EQ(support::RunScripted(script, [] { RunMorlex(); }),
              support::RunEnd::ScriptEnded);
    EXPECT_TRUE(host::headless::ScriptFinished());
    EXPECT_EQ(gameState, 0);
    EXPECT_EQ(boardSaved, 1);
  }
}

}  // namespace
