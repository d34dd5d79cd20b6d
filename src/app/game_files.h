// The game's files, each in the data directory under this name. The font
// also marks that directory, and the high-score file is what the game keeps
// from run to run: the program names both to the machine's DOS at start-up.
#pragma once

constexpr const char* kFontFile = "MORLEX.FNT";
constexpr const char* kHelpFile = "MORLEX.DSC";
constexpr const char* kHighScoreFile = "morlex.hsc";
// The shell's listing of the drive, made and deleted while the data
// directory is searched for; it lies in the drive's root.
constexpr const char* kListingFile = "MORLEX.TMP";

constexpr const char* kClickSound = "click.mrx";
constexpr const char* kLetterSound = "letter.mrx";
constexpr const char* kRevealSound = "reveal.mrx";
constexpr const char* kWonSound = "you_won.mrx";
constexpr const char* kLostSound = "you_lost.mrx";
