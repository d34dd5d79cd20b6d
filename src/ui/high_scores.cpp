/*
 * Lists up to twelve stored times on a full page, from the highest mine count down, and waits for
 * OK. The records pass through the global highScoreRecord, whose earlier content is lost. If the
 * file cannot be opened, they read as having no time.
 */
#include "ui/high_scores.h"

#include <cmath>
#include <string>
#include <string_view>

#include "app/globals.h"
#include "gfx/draw.h"
#include "gfx/font.h"
#include "platform/machine.h"
#include "scores/high_score_file.h"
#include "ui/full_page.h"
#include "ui/high_score_update.h"

namespace {

constexpr int kListedLines = 12;

std::string TwoDigits(std::string text) {
  return text.size() == 1 ? "0" + text : text;
}

}  // namespace

void ShowHighScores() {
  DrawRaisedBox(0, 0, 319, 199, 0);
  DrawPageTitle("MORLEX HIGH SCORES:");
  DrawPageOkButton();
  DrawText(20, 40, "Mines:", 15);
  DrawText(80, 40, "Winner:", 15);
  DrawText(200, 40, "Time:", 15);

  if (!EnsureHighScoreFile()) ReportHighScoreFault();
  const int handle = OpenHighScoreFile();
  int lineCount = 0;
  std::string secondsText;
  for (int m = 300; m >= 5; m -= 5) {
    ReadHighScoreRecord(handle, m / 5);
    const std::int32_t seconds = highScoreRecord.seconds;
    // A record without a time uses up no line.
    if (seconds == 0) continue;
    ++lineCount;
    const float y = 45 + 10 * lineCount;
    DrawText(20, y, std::to_string(highScoreRecord.mines), 15);
    DrawText(
        80, y,
        std::string_view(highScoreRecord.winner, sizeof highScoreRecord.winner),
        7);
    const auto minutes = static_cast<std::int64_t>(std::floor(seconds / 60.0));
    const std::string minutesText = TwoDigits(std::to_string(minutes));
    // 125 seconds leave 5 after 2 minutes and show as 02:05; 6000 show as 100:00.
    secondsText = TwoDigits(std::to_string(seconds - 60 * minutes));
    DrawText(200, y, minutesText + ":" + secondsText, 7);
    if (lineCount % kListedLines == 0) break;
  }
  if (handle != 0) pc::CloseFile(handle);
  // Still empty only if no record was listed.
  if (secondsText.empty()) DrawText(20, 55, "[There is no list yet]", 7);

  WaitPageOk();
}
