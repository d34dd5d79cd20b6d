/*
 * Gives the variables shared by the game's modules their storage, and one routine to set their
 * start values.
 */
#include "app/globals.h"

#include <cstring>

#include "app/random.h"

std::int16_t gameState;
std::int16_t mineCount;
std::int16_t boardSaved;
std::int16_t soundOn;
float gameClock;
std::string dataPath;
std::int16_t menuShown;

std::int16_t mineGrid[32][20];
std::int16_t viewGrid[32][20];
std::int16_t adjacentCount;
std::int16_t revealedInPass;

float mouseCol;
float mouseRow;
float mouseButtons;

HighScoreRecord highScoreRecord;
std::int16_t highScoreFaultShown;

// LoadFont fills codes from 1 on, columns from 1 and rows from 1, so the entries with index 0 stay
// zero.
std::int16_t glyphTable[128][6][7];

std::int16_t blasterBase;
std::int16_t dmaChannel;

std::int16_t hoverShown[6];

std::uint8_t interruptStub[53];
int gatewayDataLine;
std::size_t gatewayDataPosition;

void ResetGlobals() {
  gameState = 1;
  mineCount = 80;
  boardSaved = 0;
  soundOn = 1;
  gameClock = 0;
  dataPath.clear();
  menuShown = 0;
  std::memset(mineGrid, 0, sizeof mineGrid);
  std::memset(viewGrid, 0, sizeof viewGrid);
  adjacentCount = 0;
  revealedInPass = 0;
  mouseCol = 0;
  mouseRow = 0;
  mouseButtons = 0;
  // Assigning a fresh record takes the start values from the member initialisers of the struct.
  highScoreRecord = HighScoreRecord{};
  highScoreFaultShown = 0;
  std::memset(glyphTable, 0, sizeof glyphTable);
  blasterBase = 0;
  dmaChannel = 0;
  std::memset(hoverShown, 0, sizeof hoverShown);
  // Zero bytes here also mark the gateway as not loaded: CallInterrupt ends the program until
  // LoadInterruptStub has filled the block again.
  std::memset(interruptStub, 0, sizeof interruptStub);
  gatewayDataLine = 0;
  gatewayDataPosition = 0;
  ResetRandom();
}
