// The DOS files' tests on the disk: a fresh drive for each, and the game
// installed read-only with a player's directory beside it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "support/dos_sandbox.h"

namespace support {

inline std::string ReadAll(int handle) {
  std::string bytes(static_cast<std::size_t>(pc::FileLength(handle)), '?');
  pc::ReadFileAt(handle, 0, bytes.data(), bytes.size());
  return bytes;
}

class DosFiles : public ::testing::Test {
 protected:
  DosSandbox drive;
};

// The game installed read-only: the data directory cannot be written, so
// the files the game creates or changes go to the player's own directory.
class InstalledDosFiles : public DosFiles {
 protected:
  void SetUp() override {
    drive.Write("usr/share/morlex/MORLEX.FNT", "font");
    drive.Write("usr/share/morlex/morlex.hsc", "installed scores");
    drive.MakeReadOnly("usr/share/morlex");
  }
  static constexpr const char* kData = "C:\\USR\\SHARE\\MORLEX\\";
  static std::string Dos(const std::string& name) { return kData + name; }
  std::string Overlay(const std::string& name) const {
    return drive.Read("home/.local/share/morlex/" + name);
  }
};

}  // namespace support
