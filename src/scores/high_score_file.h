#pragma once

#include <cstdint>
#include <string_view>

#include "app/globals.h"

// The high-score file: record n (1 to 60) holds the fastest win with 5 x n
// mines. Each operation opens the file, uses it and closes it again; the
// screens decide what to ask and what to tell.
constexpr int kHighScoreRecordBytes = 21;
constexpr int kHighScoreRecordCount = 60;

// Gives a missing or empty file its 60 empty records; false when the file
// cannot be opened or made.
bool EnsureHighScoreFile();

// Opens the file for random access: a handle, or 0 when it cannot be opened.
int OpenHighScoreFile();
// The record that holds wins with `mines` mines.
int HighScoreRecordNo(std::int16_t mines);
// Reads record recordNo into highScoreRecord; bytes beyond the end of the
// file read as 0, so a missing record reads as one without a time.
void ReadHighScoreRecord(int handle, int recordNo);
// Writes highScoreRecord as record recordNo under the file's lock, unless
// the file holds a time by now that gameClock does not beat; false when the
// write could not be made.
bool StoreHighScoreRecord(int handle, int recordNo);

// Whether gameClock beats a stored time: only the time takes part, a
// record's mines and name are never checked; 0 is no record at all.
bool BeatsRecord(std::int32_t storedSeconds);
// Whole seconds, halves to even. A time past 32767 s does not fit the 16-bit
// step through which the game stores it; it is kept whole in the 32-bit
// field rather than wrapped to a negative number.
std::int32_t RoundSeconds(float elapsed);
// Copies the first 15 characters of name into the winner field and pads it
// with blanks.
void AssignWinner(std::string_view name);

// The record as the file holds it: 21 bytes, packed, little-endian.
void PackHighScoreRecord(const HighScoreRecord& record, std::uint8_t* bytes);
void UnpackHighScoreRecord(const std::uint8_t* bytes, HighScoreRecord& record);
