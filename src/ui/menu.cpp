#include "ui/menu.h"

#include <string>

#include "app/delay.h"
#include "app/game_files.h"
#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "sound/wave.h"
#include "ui/help.h"
#include "ui/high_scores.h"
#include "ui/mine_count.h"
#include "ui/pointer.h"

namespace {

// Holds page 0 while the help or the high-score screen covers it; page 1
// may hold a game's picture at the same time.
constexpr int kSavePage = 3;
static_assert(kSavePage < pc::kPageCount);

enum Button { kNewGame, kHelp, kHighScores, kQuit, kBackToGame, kSound };
constexpr int kButtonCount = 6;
constexpr int kButtonSize = 53;  // right edge minus left edge

struct Label {
  int x, y;
  const char* text;
};
struct MenuButton {
  int left, top;
  Label labels[3];
  int labelCount;
};

// In drawing order, which is also the order of the hit and hover tests.
constexpr MenuButton kButtons[kButtonCount] = {
    {70, 42, {{80, 60, "NEW"}, {80, 70, "GAME"}}, 2},
    {70, 105, {{80, 128, "HELP"}}, 1},
    {133, 42, {{143, 60, "HIGH-"}, {143, 70, "SCORES"}}, 2},
    {133, 105, {{143, 128, "QUIT"}}, 1},
    {196, 42, {{206, 55, "BACK"}, {206, 65, "TO"}, {206, 75, "GAME"}}, 3},
    {196, 105, {{206, 123, "SOUND"}, {206, 133, nullptr}}, 2},
};

// BACK TO GAME takes the face colour, and so hides, while no game runs.
int LabelColour(int button) {
  if (button != kBackToGame) return 0;
  return gameState == 1 ? 7 : 1;
}

// The SOUND button names the change it makes.
const char* LabelText(const Label& label) {
  if (label.text != nullptr) return label.text;
  return soundOn == 1 ? "OFF" : "ON";
}

void DrawLabels(int button) {
  const MenuButton& b = kButtons[button];
  for (int i = 0; i < b.labelCount; ++i)
    DrawText(b.labels[i].x, b.labels[i].y, LabelText(b.labels[i]),
             LabelColour(button));
}

void DrawPressed(int button) {
  const MenuButton& b = kButtons[button];
  DrawSunkenBox(b.left, b.top, b.left + kButtonSize, b.top + kButtonSize, 7);
  DrawLabels(button);
}

bool OnButton(int button, float x, float y) {
  const MenuButton& b = kButtons[button];
  return StrictlyInside(x, y, b.left, b.top, b.left + kButtonSize,
                        b.top + kButtonSize);
}

int ButtonAt(float x, float y) {
  for (int button = 0; button < kButtonCount; ++button)
    if (OnButton(button, x, y)) return button;
  return -1;
}

// The inner frame sits on the button's own right and bottom outline.
void DrawHoverFrames(int button, int inner, int outer) {
  const MenuButton& b = kButtons[button];
  const int right = b.left + kButtonSize;
  const int bottom = b.top + kButtonSize;
  MouseCursor(0);
  FrameBox(b.left - 1, b.top - 1, right, bottom, inner);
  FrameBox(b.left - 2, b.top - 2, right + 1, bottom + 1, outer);
  MouseCursor(1);
}

// HELP and HIGH-SCORES: the screen covers the menu, which comes back from
// the save page as it was, hover frame included.
void ShowOverMenu(int button) {
  WaitMouseRelease();
  MouseCursor(0);
  CopyPage(0, kSavePage);
  if (button == kHelp)
    ShowHelp();
  else
    ShowHighScores();
  CopyPage(kSavePage, 0);
  MouseCursor(1);
}

void ToggleSound() {
  MouseCursor(0);
  DrawPressed(kSound);
  soundOn = soundOn == 0 ? 1 : 0;
  Delay(0.5f);
  const MenuButton& b = kButtons[kSound];
  DrawRaisedBox(b.left, b.top, b.left + kButtonSize, b.top + kButtonSize, 7);
  DrawLabels(kSound);
  WaitMouseRelease();
  MouseCursor(1);
}

}  // namespace

void DrawMenu() {
  FillBox(60, 30, 259, 169, 0);
  DrawRaisedBox(60, 30, 259, 169, 0);
  for (const MenuButton& b : kButtons)
    DrawRaisedBox(b.left, b.top, b.left + kButtonSize, b.top + kButtonSize, 7);
  for (int button = 0; button < kButtonCount; ++button) DrawLabels(button);
}

void UpdateMenuHover(float x, float y) {
  for (int button = 0; button < kButtonCount; ++button) {
    if (OnButton(button, x, y)) {
      if (hoverShown[button] != 1) DrawHoverFrames(button, 9, 1);
      hoverShown[button] = 1;
    } else {
      if (hoverShown[button] == 1) DrawHoverFrames(button, 0, 0);
      hoverShown[button] = 0;
    }
  }
}

void MenuLoop() {
  if (menuShown != 0)
    menuShown = 0;
  else
    DrawMenu();
  WaitMouseRelease();
  MouseCursor(1);

  for (;;) {
    WaitMouseChange();
    const float x = PointerX();
    const float y = PointerY();
    UpdateMenuHover(x, y);
    if (mouseButtons != 1) continue;

    const int button = ButtonAt(x, y);
    // An idle BACK TO GAME is dead: not even the click sounds.
    if (button == kBackToGame && gameState != 0) {
      WaitMouseRelease();
      continue;
    }
    if (button >= 0) PlayWave(dataPath + kClickSound);

    switch (button) {
      case kNewGame:
        gameState = 2;
        MouseCursor(0);
        DrawPressed(kNewGame);
        Delay(0.5f);
        AskMineCount();
        return;
      case kHelp:
      case kHighScores:
        ShowOverMenu(button);
        break;
      case kQuit:
        MouseCursor(0);
        DrawPressed(kQuit);
        Delay(0.5f);
        pc::EndProgram();
      case kBackToGame:
        MouseCursor(0);
        DrawPressed(kBackToGame);
        Delay(0.5f);
        return;
      case kSound:
        ToggleSound();
        break;
      default:
        break;
    }
    WaitMouseRelease();
  }
}
