/*
 * Defines the state that the screens, the board rules and the play loop share, and puts it back to
 * its start values on request. Most start values stand twice, in the definition and in
 * ResetGlobals, so a change to one needs the same change to the other.
 */
#include "app/globals.h"

#include <cstring>

std::int16_t gameState = 1;
std::int16_t mineCount = 80;
std::int16_t boardSaved = 0;
std::int16_t soundOn = 1;
float gameClock = 0;
std::string dataPath;
std::int16_t menuShown = 0;

// The board uses 1 to 30 and 1 to 18; the spare ring lets neighbour loops reach index 0, 31 or 19
// without leaving the array.
std::int16_t mineGrid[32][20];
std::int16_t viewGrid[32][20];
std::int16_t adjacentCount = 0;
std::int16_t revealedInPass = 0;

float mouseCol = 0;
float mouseRow = 0;
float mouseButtons = 0;

HighScoreRecord highScoreRecord;
std::int16_t highScoreFaultShown = 0;

std::int16_t glyphTable[128][6][7];

std::int16_t blasterBase = 0;
std::int16_t dmaChannel = 0;

std::int16_t hoverShown[6];

std::uint8_t interruptStub[53];
int gatewayDataLine = 0;
std::size_t gatewayDataPosition = 0;

// The generator's increment, until the start-up seeds it.
constexpr std::uint64_t kRandomStart = 1442695040888963407u;
std::uint64_t randomState = kRandomStart;

// Lets one process start the game afresh, as the initialisers above run only once.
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
  highScoreRecord = HighScoreRecord{};
  highScoreFaultShown = 0;
  std::memset(glyphTable, 0, sizeof glyphTable);
  blasterBase = 0;
  dmaChannel = 0;
  std::memset(hoverShown, 0, sizeof hoverShown);
  std::memset(interruptStub, 0, sizeof interruptStub);
  gatewayDataLine = 0;
  gatewayDataPosition = 0;
  randomState = kRandomStart;
}
