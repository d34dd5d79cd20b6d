// The game's files that the machine's DOS must know by name: the font marks
// the data directory (the game creates its files only there), and the
// high-score file is what the game keeps from run to run.
#pragma once

constexpr const char* kDataMarkerFile = "MORLEX.FNT";
constexpr const char* kKeptFile = "MORLEX.HSC";
