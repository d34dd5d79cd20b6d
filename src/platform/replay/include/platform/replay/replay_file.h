// A recording read for a replay, and the scratch directory the replayed game
// runs in, so that a replay never touches the player's own files.
#pragma once

#include <string>
#include <vector>

#include "platform/replay/script.h"

namespace host::replay {

// Reads and checks a recording; false with a message naming the file and
// the line when it cannot be replayed (missing, too large, truncated, not a
// recording, a bad line).
bool ReadRecording(const std::string& path, script::Script& recording,
                   std::string& error);
// The same checks on a recording's text, which came from `path`.
bool ParseRecording(const std::string& path, const std::string& text,
                    script::Script& recording, std::string& error);

// A fresh temporary directory holding copies of the game's data files from
// `dataDirectory` and the kept files as the recording found them; removed
// again when it goes.
class Sandbox {
 public:
  Sandbox() = default;
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;
  ~Sandbox();

  bool Make(const std::string& dataDirectory,
            const std::vector<script::FileImage>& keptFiles,
            std::string& error);
  const std::string& Directory() const { return directory_; }

 private:
  std::string directory_;
};

// Where the game would find its data: the first of `candidates` that holds
// the font file; "" when none does.
std::string FindDataDirectory(const std::vector<std::string>& candidates);

}  // namespace host::replay
