/*
 * Gives a test a private DOS drive in a temporary host directory. The constructor points two
 * environment variables and the DOS layer's settings into that directory; the destructor resets
 * them and deletes the tree. The other methods act on host paths below root_, so a test can
 * prepare and inspect files without going through the DOS layer. The environment belongs to the
 * whole process, so one sandbox should be in force at a time.
 */
#include "support/dos_sandbox.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "app/game_files.h"
#include "platform/dos/dos.h"

namespace fs = std::filesystem;

namespace support {
namespace {

// A variable that was unset before is removed again, since an empty value would still make getenv
// report it as present.
void RestoreVariable(const char* name, bool had, const std::string& value) {
  if (had)
    setenv(name, value.c_str(), 1);
  else
    unsetenv(name);
}

}  // namespace

DosSandbox::DosSandbox() {
  std::string pattern = (fs::temp_directory_path() / "morlex-dos-XXXXXX");
  // mkdtemp replaces the X characters in place, so it needs the string's own buffer, and `pattern`
  // holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("no temporary directory");
  // Symbolic links in the temporary path are resolved here, so every path built by Host() starts
  // from the resolved name.
  root_ = fs::canonical(pattern).string();
  // The value is copied at once, because the pointer from getenv may no longer be valid after the
  // setenv calls below.
  if (const char* home = std::getenv("HOME")) {
    hadHome_ = true;
    savedHome_ = home;
  }
  if (const char* dataHome = std::getenv("XDG_DATA_HOME")) {
    hadDataHome_ = true;
    savedDataHome_ = dataHome;
  }
  MakeDirectory("home");
  setenv("HOME", Host("home").c_str(), 1);
  setenv("XDG_DATA_HOME", Host("home/.local/share").c_str(), 1);
  // The reset comes before the settings, so that it cannot undo them.
  pc::ResetDos();
  pc::SetDataMarker(kDataMarkerFile);
  pc::SetKeptFiles({kKeptFile});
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
  std::error_code ignored;
  // Nothing can be deleted from a directory without write permission, so directories get their
  // owner bits back first. Links are skipped because changing permissions follows them, possibly
  // out of the sandbox.
  for (const auto& entry : fs::recursive_directory_iterator(
           root_, fs::directory_options::skip_permission_denied, ignored))
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add,
                      ignored);
  // The iteration yields only what lies below root_, so the root needs its own call.
  fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

std::string DosSandbox::Host(const std::string& relative) const {
  return relative.empty() ? root_ : root_ + "/" + relative;
}

void DosSandbox::Write(const std::string& relative,
                       const std::string& bytes) const {
  const fs::path path = Host(relative);
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string DosSandbox::Read(const std::string& relative) const {
  std::ifstream in(Host(relative), std::ios::binary);
  // The marker text lets a comparison tell a missing file from an empty one.
  if (!in) return "<missing>";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool DosSandbox::Exists(const std::string& relative) const {
  struct stat info {};
  // lstat looks at the entry itself, so a link whose target is gone still counts as existing.
  return lstat(Host(relative).c_str(), &info) == 0;
}

void DosSandbox::MakeDirectory(const std::string& relative) const {
  fs::create_directories(Host(relative));
}

std::vector<std::string> DosSandbox::List(const std::string& relative) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(Host(relative)))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no fixed order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

void DosSandbox::MakeReadOnly(const std::string& relative) const {
  // The mode is replaced, not reduced: everybody may list and enter the directory, nobody may
  // write.
  fs::permissions(Host(relative),
                  fs::perms::owner_read | fs::perms::owner_exec |
                      fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec);
  if (geteuid() == 0) pc::SetUnwritableDirectories({Host(relative)});
}

}  // namespace support
