/*
 * Ends a game: sets gameState, turns gameClock into the playing time and holds a dialog open until
 * OK is clicked.
 */
#include "ui/result.h"

#include <string>

#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "ui/ok_button.h"

namespace {
constexpr float kSecondsPerDay = 86400;
}

void ShowResult(std::string_view title, std::string_view message) {
  WaitMouseRelease();
  gameState = 1;

  // The time-of-day clock starts again at midnight; one midnight is allowed
  // for.
  const float t = pc::TimeOfDay();
  // gameClock holds the start time before this and elapsed seconds after it, so this must run once
  // a game. From 86390 to 20 it gives 86400 - 86390 + 20 = 30.
  if (gameClock <= t)
    gameClock = t - gameClock;
  else
    gameClock = kSecondsPerDay - gameClock + t;

  FillBox(80, 80, 239, 119, 0);
  DrawRaisedBox(80, 80, 240, 120, 0);
  DrawRaisedBox(180, 90, 230, 110, 7);
  DrawText(200, 97, "OK", 0);
  DrawText(90, 90, title, 7);
  DrawText(90, 105, message, 9);
  MouseCursor(1);

  WaitForClickInside(180, 90, 230, 110);
  PressOkButton(180, 90, 230, 110, 200, 97);
}
