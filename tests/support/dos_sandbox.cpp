/*
 * Gives a test its own DOS drive on a temporary host directory and undoes the settings afterwards.
 * The constructor saves HOME and XDG_DATA_HOME, points them into the directory and then sets up
 * the DOS layer; the destructor resets that layer and restores the variables. The file helpers
 * work on host paths below the same root, beside the DOS layer. Environment and DOS settings
 * belong to the whole process, so two sandboxes must not overlap.
 */
#include "support/dos_sandbox.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "app/game_files.h"
#include "platform/dos/dos.h"
#include "support/system.h"

namespace fs = std::filesystem;

namespace support {
namespace {

// The flag keeps a variable that was unset apart from one set to an empty string; the unset one
// gets a null.
void RestoreVariable(const char* name, bool had, const std::string& value) {
  SetVariable(name, had ? value.c_str() : nullptr);
}

}  // namespace

// directory_ must stay declared before root_, since members are initialised in that order.
DosSandbox::DosSandbox() : root_(directory_.Path().string()) {
  if (const char* home = std::getenv("HOME")) {
    hadHome_ = true;
    // Copied into a string, because the pointer from getenv may not survive the changes below.
    savedHome_ = home;
  }
  if (const char* dataHome = std::getenv("XDG_DATA_HOME")) {
    hadDataHome_ = true;
    savedDataHome_ = dataHome;
  }
  MakeDirectory("home");
  SetVariable("HOME", Host("home").c_str());
  SetVariable("XDG_DATA_HOME", Host("home/.local/share").c_str());
  // The reset comes first, so that it cannot undo the settings that follow.
  pc::ResetDos();
  pc::SetDataMarker(kFontFile);
  pc::SetKeptFiles({kHighScoreFile});
  pc::SetDriveRoot(root_);
  pc::SetDosCurrentDirectory(root_);
  pc::SetDataDirectoryCandidates({});
  pc::SetOverlayDirectory(Overlay());
  pc::SetWideSearchEnabled(false);
  pc::SetLockWaitMicros(0);
}

DosSandbox::~DosSandbox() {
  pc::ResetDos();
  RestoreVariable("HOME", hadHome_, savedHome_);
  RestoreVariable("XDG_DATA_HOME", hadDataHome_, savedDataHome_);
}

std::string DosSandbox::Host(const std::string& relative) const {
  return directory_.Host(relative);
}

void DosSandbox::Write(const std::string& relative,
                       const std::string& bytes) const {
  directory_.Write(relative, bytes);
}

std::string DosSandbox::Read(const std::string& relative) const {
  return directory_.Read(relative);
}

bool DosSandbox::Exists(const std::string& relative) const {
  std::error_code error;
  // symlink_status does not follow links, so a link whose target is gone still exists here.
  return fs::symlink_status(Host(relative), error).type() !=
         fs::file_type::not_found;
}

void DosSandbox::MakeDirectory(const std::string& relative) const {
  fs::create_directories(Host(relative));
}

std::vector<std::string> DosSandbox::List(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Host(relative)))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives no fixed order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

void DosSandbox::MakeReadOnly(const std::string& relative) const {
  fs::permissions(Host(relative),
                  fs::perms::owner_read | fs::perms::owner_exec |
                      fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec);
  if (!PermissionsStopWrites()) pc::SetUnwritableDirectories({Host(relative)});
}

}  // namespace support
