#pragma once

#include <cstdint>
#include <string_view>

#include "app/globals.h"

// The high-score file "morlex.hsc": record n (1 to 60) holds the fastest win
// with 5 x n mines.
constexpr int kHighScoreRecordBytes = 21;
constexpr int kHighScoreRecordCount = 60;

void EnsureHighScoreFile();
void RecordHighScore();

// Opens the file for random access: a handle, or 0 when it cannot be opened.
int OpenHighScoreFile();
// Reads record recordNo into highScoreRecord; bytes beyond the end of the
// file read as 0, so a missing record reads as one without a time.
void ReadHighScoreRecord(int handle, int recordNo);
// Writes highScoreRecord as record recordNo under the file's lock, unless
// the file holds a time by now that gameClock does not beat; false when the
// write could not be made.
bool StoreHighScoreRecord(int handle, int recordNo);
// Copies the first 15 characters of name into the winner field and pads it
// with blanks.
void AssignWinner(std::string_view name);

// The record as the file holds it: 21 bytes, packed, little-endian.
void PackHighScoreRecord(const HighScoreRecord& record, std::uint8_t* bytes);
void UnpackHighScoreRecord(const std::uint8_t* bytes, HighScoreRecord& record);

// Tells the player, once a run, that the file cannot be written: one line
// across the bottom of the screen. True when the line was drawn now.
bool ReportHighScoreFault();
