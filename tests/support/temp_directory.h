// A directory of a test's, benchmark's or fuzz target's own in the system's
// temporary directory, removed with all it holds at the end, also where a
// test took its own permissions away. Header only, so that the fuzz
// targets, which link no test framework, use it too.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace support {

class TempDirectory {
 public:
  // A new name each time, made by this process alone: create_directory
  // says whether it made the directory or found one there.
  TempDirectory() {
    namespace fs = std::filesystem;
    std::random_device seed;
    std::mt19937_64 names(seed());
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
      const fs::path candidate =
          fs::temp_directory_path() / ("morlex-" + std::to_string(names()));
      if (!fs::create_directory(candidate)) continue;
      fs::permissions(candidate, fs::perms::owner_all);
      path_ = fs::canonical(candidate);
    }
    if (path_.empty()) throw std::runtime_error("no temporary directory");
  }
  ~TempDirectory() {
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(
             path_, fs::directory_options::skip_permission_denied, ignored))
      if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
        fs::permissions(entry.path(), fs::perms::owner_all,
                        fs::perm_options::add, ignored);
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add,
                    ignored);
    fs::remove_all(path_, ignored);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // The host path of a path below it ("games/MORLEX.FNT"), itself for "".
  std::string Host(const std::string& relative) const {
    return relative.empty() ? path_.string() : (path_ / relative).string();
  }

  // Writes a file below it, its parents made as needed; its host path.
  std::string Write(const std::string& relative,
                    const std::string& bytes) const {
    const std::filesystem::path path = Host(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) throw std::runtime_error("cannot write " + path.string());
    return path.string();
  }
  // A file's bytes, "<missing>" when it cannot be read.
  std::string Read(const std::string& relative) const {
    std::ifstream in(Host(relative), std::ios::binary);
    if (!in) return "<missing>";
    return {std::istreambuf_iterator<char>(in),
            std::istreambuf_iterator<char>()};
  }

  // Fresh copies of the build's data files (font, help text, sounds),
  // every other file in it removed first. Only what the game ships is
  // copied: a game started from the build tree keeps its high scores there.
  void HoldGameData() const {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(path_))
      fs::remove_all(entry.path());
    for (const auto& entry :
         fs::directory_iterator(MORLEX_BINARY_DIR "/data")) {
      const fs::path ending = entry.path().extension();
      if (entry.is_regular_file() &&
          (ending == ".FNT" || ending == ".DSC" || ending == ".mrx"))
        fs::copy_file(entry.path(), path_ / entry.path().filename());
    }
  }

 private:
  std::filesystem::path path_;
};

}  // namespace support
