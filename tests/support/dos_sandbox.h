// A DOS drive of its own for a test: drive C: is a fresh temporary host
// directory, HOME and XDG_DATA_HOME point inside it, the overlay lies in
// it, and the shell's search never looks at the real disk. Everything is
// removed again at the end.
#pragma once

#include <string>
#include <vector>

#include "support/temp_directory.h"

namespace support {

class DosSandbox {
 public:
  DosSandbox();
  ~DosSandbox();
  DosSandbox(const DosSandbox&) = delete;
  DosSandbox& operator=(const DosSandbox&) = delete;

  // The host directory that is C:\.
  const std::string& Root() const { return root_; }
  // The host path of a path below the root ("games/MORLEX.FNT").
  std::string Host(const std::string& relative) const;
  // The player's overlay directory.
  std::string Overlay() const { return Host("home/.local/share/morlex"); }

  // Host-side helpers; parents are created as needed.
  void Write(const std::string& relative, const std::string& bytes) const;
  std::string Read(const std::string& relative) const;
  bool Exists(const std::string& relative) const;
  void MakeDirectory(const std::string& relative) const;
  // The names in a host directory, sorted.
  std::vector<std::string> List(const std::string& relative) const;

  // Makes a directory unwritable for the DOS layer: its permission bits,
  // and for a root user, whom they do not stop, the DOS layer's own mark.
  void MakeReadOnly(const std::string& relative) const;

 private:
  TempDirectory directory_;
  std::string root_;
  std::string savedHome_, savedDataHome_;
  bool hadHome_ = false, hadDataHome_ = false;
};

}  // namespace support
