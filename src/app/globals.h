// Every program-wide variable of the game, defined once in globals.cpp and
// given its start value by ResetGlobals, the start-up's first step. Their
// types and 1-based arrays are the DOS program's, on purpose: see "In the
// code" in docs/faithful.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One record of the high-score file: 21 bytes, packed, little-endian.
struct HighScoreRecord {
  std::int16_t mines = 0;
  char winner[15] = {};
  std::int32_t seconds = 0;
};

// Game state: 0 playing, 1 idle, 2 new game requested.
extern std::int16_t gameState;
extern std::int16_t mineCount;
extern std::int16_t boardSaved;
extern std::int16_t soundOn;
extern float gameClock;
extern std::string dataPath;
extern std::int16_t menuShown;

// Board grids, indexed [column 0..31][row 0..19]; the outer ring is border,
// so that the playable cells count from 1 (docs/faithful.md).
extern std::int16_t mineGrid[32][20];
extern std::int16_t viewGrid[32][20];
extern std::int16_t adjacentCount;
extern std::int16_t revealedInPass;

// Mouse state as the last poll left it, in single precision like the DOS
// program's (docs/faithful.md): callers test mouseButtons for equality.
extern float mouseCol;
extern float mouseRow;
extern float mouseButtons;

// The shared record buffer of the high-score file and its screens.
extern HighScoreRecord highScoreRecord;
// 1 once the player has been told that the high-score file cannot be
// written, so that the message comes once a run.
extern std::int16_t highScoreFaultShown;

// The loaded font: [code 0..127][column 1..5][row 1..6], 1-based
// (docs/faithful.md).
extern std::int16_t glyphTable[128][6][7];

extern std::int16_t blasterBase;
extern std::int16_t dmaChannel;

// Hover frames of the menu's six buttons, in the menu's button order.
extern std::int16_t hoverShown[6];

// The interrupt gateway, built from data as the DOS program built it
// (docs/faithful.md); not loaded while its first two bytes are zero.
extern std::uint8_t interruptStub[53];
// Where the reader of the gateway's data list stands: its line, and the
// place of the next item in that line.
extern int gatewayDataLine;
extern std::size_t gatewayDataPosition;

// Puts every variable above back to its start value, and the random
// generator (app/random.h), whose state only it touches.
void ResetGlobals();
