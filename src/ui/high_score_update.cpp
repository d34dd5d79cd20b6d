#include "ui/high_score_update.h"

#include "app/delay.h"
#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "platform/machine.h"
#include "scores/high_score_file.h"
#include "ui/name_entry.h"

bool ReportHighScoreFault() {
  if (highScoreFaultShown != 0) return false;
  highScoreFaultShown = 1;
  FillBox(40, 189, 279, 196, 0);
  DrawText(46, 190, "The high-score file cannot be written!", 12);
  return true;
}

// The file stays open while the name is typed, so that the record is
// stored in the same operation that read it.
void RecordHighScore() {
  const std::int16_t faultBefore = highScoreFaultShown;
  if (!EnsureHighScoreFile()) ReportHighScoreFault();
  const int handle = OpenHighScoreFile();
  if (handle == 0) {
    ReportHighScoreFault();
  } else {
    const int recordNo = HighScoreRecordNo(mineCount);
    ReadHighScoreRecord(handle, recordNo);
    if (BeatsRecord(highScoreRecord.seconds)) {
      AssignWinner(EnterName());
      highScoreRecord.mines = mineCount;
      highScoreRecord.seconds = RoundSeconds(gameClock);
      if (!StoreHighScoreRecord(handle, recordNo)) ReportHighScoreFault();
    }
    pc::CloseFile(handle);
  }
  // The menu paints over the message at once: leave the player time to read
  // it.
  if (faultBefore == 0 && highScoreFaultShown != 0) Delay(3);
}
