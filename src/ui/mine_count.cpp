/*
 * Lets the player set the global mineCount with two arrow buttons and returns on OK. The count
 * starts at whatever mineCount holds, and each arrow click changes it at once, so OK has nothing
 * left to store. Clicks are told apart by the same rectangles that the buttons are drawn with.
 */
#include "ui/mine_count.h"

#include <algorithm>
#include <string>

#include "app/game_files.h"
#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "sound/wave.h"
#include "ui/ok_button.h"
#include "ui/pointer.h"

namespace {

constexpr int kMinMines = 5;
constexpr int kMaxMines = 300;
constexpr int kStep = 5;

struct ArrowButton {
  int left, top, right, bottom;
  int labelX;
  char arrow;  // code page 437 arrow
  int step;
};
constexpr ArrowButton kUp = {131, 110, 150, 130, 138, '\x18', kStep};
constexpr ArrowButton kDown = {151, 110, 170, 130, 158, '\x19', -kStep};
constexpr int kLabelY = 117;

// A sign position first, a blank for a count that is not negative.
void DrawMineCount() {
  const std::string sign = mineCount < 0 ? "" : " ";
  DrawText(100, 117, sign + std::to_string(mineCount), 9);
}

void DrawArrowLabel(const ArrowButton& b) {
  DrawText(b.labelX, kLabelY, std::string(1, b.arrow), 0);
}

bool OnButton(const ArrowButton& b, float x, float y) {
  return StrictlyInside(x, y, b.left, b.top, b.right, b.bottom);
}

// The pressed look lasts while the letter sound plays.
void StepMineCount(const ArrowButton& b) {
  // At 300 the up arrow computes 305 and is held at 300; the button still presses and sounds.
  mineCount = static_cast<std::int16_t>(
      std::clamp(mineCount + b.step, kMinMines, kMaxMines));
  MouseCursor(0);
  DrawSunkenBox(b.left, b.top, b.right, b.bottom, 7);
  DrawArrowLabel(b);
  // Clears the old digits first: going from 100 to 95 would otherwise leave part of the longer
  // number showing.
  FillBox(82, 112, 127, 127, 0);
  DrawMineCount();
  PlayWave(dataPath + kLetterSound);
  DrawRaisedBox(b.left, b.top, b.right, b.bottom, 7);
  DrawArrowLabel(b);
  MouseCursor(1);
  // One click makes one step, however long the button is held.
  WaitMouseRelease();
}

}  // namespace

void AskMineCount() {
  FillBox(62, 32, 256, 166, 0);
  DrawText(80, 50, "Please enter the amount of", 7);
  DrawText(80, 65, "mines that should be spread", 7);
  DrawText(80, 80, "throughout the field:", 7);
  DrawRaisedBox(80, 110, 130, 130, 0);
  DrawRaisedBox(kUp.left, kUp.top, kUp.right, kUp.bottom, 7);
  DrawRaisedBox(kDown.left, kDown.top, kDown.right, kDown.bottom, 7);
  DrawRaisedBox(200, 132, 240, 152, 7);
  DrawMineCount();
  DrawArrowLabel(kUp);
  DrawArrowLabel(kDown);
  DrawText(214, 139, "OK", 0);
  MouseCursor(1);

  for (;;) {
    WaitMouseChange();
    if (mouseButtons != 1) continue;
    const float x = PointerX();
    const float y = PointerY();
    if (OnButton(kUp, x, y)) {
      StepMineCount(kUp);
    } else if (OnButton(kDown, x, y)) {
      StepMineCount(kDown);
    } else if (StrictlyInside(x, y, 200, 132, 240, 152)) {
      PressOkButton(200, 132, 240, 152, 214, 139);
      return;
    } else {
      // A press that misses is waited out, so dragging it onto a button does not count as a click
      // there.
      WaitMouseRelease();
    }
  }
}
