/*
 * Boots the machine before the game, whose start-up already needs its clock and files.
 */
#include "app/game_files.h"
#include "app/startup.h"
#include "platform/boot.h"

int main(int argc, char** argv) {
  pc::BootMachine(argc, argv, {kFontFile, {kHighScoreFile}});
  RunMorlex();
  return 0;
}
