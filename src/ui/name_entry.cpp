/*
 * Draws an on-screen keyboard and builds a name from mouse clicks on it. EnterName paints the
 * dialog, then hit-tests the pointer after a mouse change and passes the name by reference to the
 * handler of the key hit, which edits it and shows the key pressed for 0.2 seconds. The drawn
 * boxes and the hit rectangles repeat the same pixel numbers, so they must be changed together.
 */
#include "ui/name_entry.h"

#include <cmath>
#include <string>

#include "app/delay.h"
#include "app/game_files.h"
#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "sound/wave.h"
#include "ui/pointer.h"

namespace {

constexpr std::size_t kMaxNameLength = 15;
constexpr char kBackspaceLabel[] = "\x1b";

// Letter key with code 65 (A) to 90 (Z): 13 keys a row on a 12-pixel pitch.
float KeyLeft(int code) { return 80 + 12 * ((code - 65) % 13); }
// Code 78 (N) starts the second row: 13 / 13 + 1 = 2 gives top 92, and 13 % 13 = 0 gives left 80.
float KeyTop(int code) { return 68 + 12 * ((code - 65) / 13 + 1); }

void DrawLetterKey(int code, bool pressed) {
  const float kx = KeyLeft(code);
  const float ky = KeyTop(code);
  if (pressed)
    DrawSunkenBox(kx, ky, kx + 11, ky + 11, 7);
  else
    DrawRaisedBox(kx, ky, kx + 11, ky + 11, 7);
  const char letter[] = {static_cast<char>(code), '\0'};
  DrawText(kx + 3, ky + 3, letter, 0);
}

void DrawBackspaceKey(bool pressed) {
  if (pressed)
    DrawSunkenBox(92, 104, 103, 115, 7);
  else
    DrawRaisedBox(92, 104, 103, 115, 7);
  DrawText(95, 107, kBackspaceLabel, 0);
}

void PressLetter(float x, float y, std::string& name) {
  if (name.size() >= kMaxNameLength) return;
  PlayWave(dataPath + kLetterSound);
  // The caller's hit test keeps x between 80 and 235, so the column stays within 0 to 12. At (116,
  // 96) it is 36 / 12 = 3 in the second row, code 81 (Q).
  const int column = static_cast<int>(std::floor((x - 80) / 12));
  const int code = (y < 92 ? 65 : 78) + column;
  name += static_cast<char>(code);
  MouseCursor(0);
  DrawLetterKey(code, true);
  // The name only grows here, so the old text needs no clearing.
  DrawText(87, 139, name, 9);
  Delay(0.2f);
  DrawLetterKey(code, false);
  MouseCursor(1);
}

// A blank leaves no mark, so the name is not drawn again.
void PressSpace(std::string& name) {
  if (name.size() >= kMaxNameLength) return;
  PlayWave(dataPath + kLetterSound);
  name += ' ';
  MouseCursor(0);
  DrawSunkenBox(80, 104, 91, 115, 7);
  Delay(0.2f);
  DrawRaisedBox(80, 104, 91, 115, 7);
  MouseCursor(1);
}

void PressBackspace(std::string& name) {
  if (name.empty()) return;
  PlayWave(dataPath + kLetterSound);
  name.pop_back();
  MouseCursor(0);
  // The shorter name would leave its old last letter on the screen, so the field is cleared first.
  FillBox(82, 134, 181, 149, 0);
  DrawText(87, 139, name, 9);
  DrawBackspaceKey(true);
  Delay(0.2f);
  DrawBackspaceKey(false);
  MouseCursor(1);
}

}  // namespace

std::string EnterName() {
  // A button still held from before must not count as a press here.
  WaitMouseRelease();
  FillBox(60, 30, 259, 169, 0);
  DrawRaisedBox(60, 30, 259, 169, 0);
  DrawText(80, 50, "You have achieved a high", 7);
  DrawText(80, 62, "score! Enter your name:", 7);
  for (int code = 65; code <= 90; ++code) DrawLetterKey(code, false);
  DrawRaisedBox(80, 104, 91, 115, 7);
  DrawRaisedBox(92, 104, 103, 115, 7);
  DrawText(95, 107, kBackspaceLabel, 0);
  DrawRaisedBox(80, 132, 184, 152, 0);
  DrawRaisedBox(196, 132, 236, 152, 7);
  DrawText(210, 139, "OK", 0);

  std::string name;
  MouseCursor(1);
  for (;;) {
    WaitMouseChange();
    const float x = PointerX();
    const float y = PointerY();
    if (mouseButtons == 1) {
      if (StrictlyInside(x, y, 80, 80, 235, 103)) {
        PressLetter(x, y, name);
      } else if (StrictlyInside(x, y, 80, 104, 91, 115)) {
        PressSpace(name);
      } else if (StrictlyInside(x, y, 92, 104, 103, 115)) {
        PressBackspace(name);
      } else if (StrictlyInside(x, y, 196, 132, 236, 152)) {
        PlayWave(dataPath + kClickSound);
        // The default is 15 characters long, exactly kMaxNameLength. A name of blanks alone is not
        // empty and is returned as typed.
        if (name.empty()) name = "Nameless Person";
        MouseCursor(0);
        DrawSunkenBox(196, 132, 236, 152, 7);
        DrawText(210, 139, "OK", 0);
        Delay(0.5f);
        return name;
      }
    }
    // Holding the button does not repeat a key.
    WaitMouseRelease();
  }
}
