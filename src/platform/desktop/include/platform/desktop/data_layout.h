// Where the game's files lie for the window's program: its data found from
// where its binary lies (as the build lays it out, or as an install does, so
// that a moved prefix still works), the player's own directory and the
// shared data directories that XDG names.
#pragma once

#include <string>

#include "platform/dos/dos.h"

namespace host::desktop {

// The layout for a binary in `binaryDirectory`, with the environment's
// XDG_DATA_HOME, HOME and XDG_DATA_DIRS. The installed data and the shared
// directories are never written: changes go to the player's directory.
pc::DataLayout FindDataLayout(const std::string& binaryDirectory);

// The directory of the running binary; "" when the system does not say.
std::string BinaryDirectory();

// The game's folder of things kept only to go faster, as XDG_CACHE_HOME
// (or HOME) names it; "" when neither is an absolute path.
std::string CacheDirectory();

}  // namespace host::desktop
