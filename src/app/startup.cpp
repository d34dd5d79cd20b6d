/*
 * Takes the program from its text-mode banner to the endless cycle of menu and games. RunMorlex
 * runs the start-up steps, shows the title and hands over to the main loop, which has no exit of
 * its own. The steps pass their results on through globals such as dataPath, soundOn and
 * gameState, so their order matters.
 */
#include "app/startup.h"

#include <string>
#include <string_view>

#include "app/data_path.h"
#include "app/globals.h"
#include "app/random.h"
#include "game/board.h"
#include "game/play.h"
#include "gfx/font.h"
#include "gfx/text_screen.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "ui/menu.h"
#include "ui/title.h"

namespace {

// Code page 437 double-line frame characters.
constexpr char kTopLeft = '\xC9';
constexpr char kHorizontal = '\xCD';
constexpr char kTopRight = '\xBB';
constexpr char kVertical = '\xBA';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';

constexpr std::string_view kTitle = " MORLEX - Tandor Fieldsearch ";
constexpr std::string_view kCredit = " Rebuilt by the MORLEX team  ";
static_assert(kCredit.size() == kTitle.size(),
              "the credit line keeps the banner closed");

// The width counts only the bars between the corners. It must equal the length of the framed text,
// 29 for the banner and 39 for the sound question, or the right side does not line up.
std::string FrameEdge(char left, int width, char right) {
  return left + std::string(width, kHorizontal) + right;
}

std::string FramedText(std::string_view text) {
  return kVertical + std::string(text) + kVertical;
}

void PrintBanner() {
  SetTextColour(14, 1);
  PrintLine("");
  PrintLine(FrameEdge(kTopLeft, 29, kTopRight));
  PrintLine(FramedText(kTitle));
  PrintLine(FramedText(kCredit));
  PrintLine(FrameEdge(kBottomLeft, 29, kBottomRight));
  PrintLine("");
  SetTextColour(7, 0);
}

void InitialiseMouse() {
  PrintText(" Mouse Initialization...");
  // Has to come before the first driver call, because CallInterrupt ends the program while the
  // gateway's first two bytes are zero.
  LoadInterruptStub();
  MouseReset();
  // The limits are converted for the driver: 0 to 319 across becomes -2 to 636, and 0 to 200 down
  // becomes -2 to 198.
  SetMouseRangeX(0, 319);
  SetMouseRangeY(0, 200);
  PrintLine("[OK]");
}

void PrintSoundQuestion() {
  SetTextColour(14, 1);
  PrintLine("");
  PrintLine(FrameEdge(kTopLeft, 39, kTopRight));
  PrintLine(FramedText(" [1] Play Morlex with Sound Effects!   "));
  PrintLine(FramedText(" [2] They don't work on my computer... "));
  PrintLine(FrameEdge(kBottomLeft, 39, kBottomRight));
  SetTextColour(14, 4);
  PrintLine("");
  PrintLine(FrameEdge(kTopLeft, 29, kTopRight));
  PrintText(std::string(1, kVertical) + " ");
  SetTextColour(30, 4);
  PrintText("Please make your selection.");
  SetTextColour(14, 4);
  PrintLine(std::string(" ") + kVertical);
  PrintLine(FrameEdge(kBottomLeft, 29, kBottomRight));
  SetTextColour(7, 0);
}

// The first read throws away a key typed while the banner was shown; only
// "1", "2" and Enter answer, every other key is read and ignored.
void ReadSoundAnswer() {
  ReadKey();
  std::string key;
  do {
    key = ReadKey();
  } while (key != "1" && key != "2" && key != "\r");
  // Enter counts as "1", so sound stays on unless the player declines it.
  soundOn = key == "2" ? 0 : 1;
}

}  // namespace

void RunStartUp() {
  // Must stay first: run later, it would wipe what the other steps have stored, the random seed
  // and the loaded font included.
  ResetGlobals();
  ClearScreen();
  SeedRandom(pc::TimeOfDay());
  PrintBanner();
  InitialiseMouse();
  DetectDataPath();
  LoadFont();
  PrintSoundQuestion();
  ReadSoundAnswer();
}

void RunMainLoop() {
  for (;;) {
    MenuLoop();
    // A gameState of 2 after a game starts the next one at once; any other value leads back
    // through the menu.
    do {
      NewGame();
      PlayGame();
    } while (gameState == 2);
  }
}

void RunMorlex() {
  RunStartUp();
  TitleScreen();
  // The title screen leaves the graphics mode on; selecting it again
  // changes nothing.
  pc::SetGraphicsMode();
  RunMainLoop();
}
