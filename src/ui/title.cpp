#include "ui/title.h"

#include <cmath>

#include "app/game_files.h"
#include "app/globals.h"
#include "app/random.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "input/mouse.h"
#include "sound/wave.h"
#include "ui/menu.h"
#include "ui/ok_button.h"

namespace {

// The menu area is dissolved in blocks of 21 x 21 pixels at a pitch of 20,
// so that neighbouring blocks share one column or row.
constexpr int kBlockColumns = 10;
constexpr int kBlockRows = 7;
constexpr int kBlockCount = kBlockColumns * kBlockRows;
constexpr int kFirstBlockX = 60;
constexpr int kFirstBlockY = 30;
constexpr int kBlockPitch = 20;

struct BlockSlot {
  std::int16_t x = 0, y = 0;  // x 0: the slot is free
};

void DrawOkButton() {
  DrawRaisedBox(210, 142, 250, 162, 7);
  DrawText(224, 149, "OK", 0);
}

void DrawTitlePage() {
  DrawRaisedBox(0, 0, 319, 199, 0);
  DrawRaisedBox(60, 30, 259, 75, 0);
  DrawRaisedBox(60, 80, 259, 169, 0);
  DrawOkButton();
  DrawBigText(71, 38, 5, "MORLEX", 7);
  DrawText(71, 92, "Tandor Fieldsearch", 7);
  DrawText(71, 112, "Mark the mines, clear a path", 7);
}

// Slots 1..70 in a random order; the positions are taken row by row.
void ShuffleBlocks(BlockSlot (&slots)[kBlockCount + 1]) {
  for (int row = 0; row < kBlockRows; ++row)
    for (int column = 0; column < kBlockColumns; ++column) {
      int n = 0;
      do {
        n = static_cast<int>(std::floor(Random() * kBlockCount)) + 1;
      } while (slots[n].x != 0);
      slots[n].x =
          static_cast<std::int16_t>(kFirstBlockX + column * kBlockPitch);
      slots[n].y = static_cast<std::int16_t>(kFirstBlockY + row * kBlockPitch);
    }
}

void CopyBlock(const BlockSlot& slot, BlockBuffer& buffer) {
  SetPages(1, 0);
  GrabBlock(slot.x, slot.y, slot.x + 20, slot.y + 20, buffer);
  SetPages(0, 0);
  PutBlock(slot.x, slot.y, buffer);
}

}  // namespace

void TitleScreen() {
  menuShown = 1;
  BlockBuffer blockBuffer;
  BlockSlot blockSlots[kBlockCount + 1];  // 1-based (docs/faithful.md)

  SetPages(1, 0);
  DrawMenu();
  SetPages(0, 0);
  DrawTitlePage();
  MouseCursor(1);

  WaitForClickInside(210, 142, 250, 162);
  PressOkButton(210, 142, 250, 162, 224, 149);
  DrawOkButton();
  WaitMouseRelease();

  ShuffleBlocks(blockSlots);
  for (int n = 1; n < kBlockCount; n += 2) {
    CopyBlock(blockSlots[n], blockBuffer);
    CopyBlock(blockSlots[n + 1], blockBuffer);
    PlayWave(dataPath + kRevealSound);
  }
}
