#include "ui/full_page.h"

#include "app/delay.h"
#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "sound/wave.h"
#include "ui/pointer.h"

// The dark copy shows one pixel up and to the left of the bright one.
void DrawPageTitle(std::string_view title) {
  DrawText(19, 19, title, 1);
  DrawText(20, 20, title, 9);
}

void DrawPageOkButton() {
  DrawRaisedBox(260, 160, 300, 180, 7);
  DrawText(274, 167, "OK", 0);
}

// The button stays pressed: the menu puts its saved picture back over it.
void WaitPageOk() {
  MouseCursor(1);
  for (;;) {
    WaitMouseChange();
    if (mouseButtons == 1 &&
        StrictlyInside(PointerX(), PointerY(), 260, 160, 300, 180))
      break;
  }
  PlayWave(dataPath + "click.mrx");
  MouseCursor(0);
  DrawSunkenBox(260, 160, 300, 180, 7);
  DrawText(274, 167, "OK", 0);
  Delay(0.5f);
  WaitMouseRelease();
}
