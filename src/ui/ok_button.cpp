/*
 * Waits for a click on an OK button and shows its press. Callers wait first and press second,
 * since PressOkButton does not look at the mouse itself.
 */
#include "ui/ok_button.h"

#include "app/delay.h"
#include "app/game_files.h"
#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "sound/wave.h"
#include "ui/pointer.h"

void WaitForClickInside(float x1, float y1, float x2, float y2) {
  for (;;) {
    // A press elsewhere is ignored and the wait goes on.
    WaitMouseChange();
    if (mouseButtons == 1 &&
        StrictlyInside(PointerX(), PointerY(), x1, y1, x2, y2))
      return;
  }
}

void PressOkButton(float x1, float y1, float x2, float y2, float labelX,
                   float labelY) {
  PlayWave(dataPath + kClickSound);
  MouseCursor(0);
  DrawSunkenBox(x1, y1, x2, y2, 7);
  DrawText(labelX, labelY, "OK", 0);
  Delay(0.5f);
}
