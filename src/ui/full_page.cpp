#include "ui/full_page.h"

#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "ui/ok_button.h"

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
  WaitForClickInside(260, 160, 300, 180);
  PressOkButton(260, 160, 300, 180, 274, 167);
  WaitMouseRelease();
}
