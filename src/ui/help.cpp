#include "ui/help.h"

#include <string>

#include "app/game_files.h"
#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "platform/machine.h"
#include "ui/full_page.h"

void ShowHelp() {
  DrawRaisedBox(0, 0, 319, 199, 0);
  DrawPageOkButton();
  DrawPageTitle("HELP / GAME DESCRIPTION:");

  // Opened for input only, so that a missing help file is not created; a
  // missing or empty file leaves the page without text.
  const int handle = pc::OpenFile(dataPath + kHelpFile, pc::FileMode::Input);
  if (handle != 0) {
    float linePosition = 25;
    std::string line;
    while (pc::ReadLine(handle, line)) {
      linePosition += 10;
      DrawText(20, linePosition, line, 7);
    }
    pc::CloseFile(handle);
  }
  WaitPageOk();
}
