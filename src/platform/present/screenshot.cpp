/*
 * Prepares the parts of a screenshot without writing a file: the rescaled picture, the folders it
 * could go into and its name. The functions share no state, and each works from its arguments
 * alone. ScreenshotPicture runs the frame through a PictureScaler of its own, while
 * ScreenshotDirectories relies on PicturesOfUserDirs to read the desktop's settings text.
 */
#include "platform/present/screenshot.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "platform/present/picture_scaler.h"

namespace host::present {

using pc::Frame;
namespace {

constexpr int kScreenshotWidth = 1600;

// The value of XDG_PICTURES_DIR="..." in a user-dirs.dirs file, "" without.
std::string PicturesOfUserDirs(const std::string& text,
                               const std::string& home) {
  std::istringstream lines(text);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=\"";
  while (std::getline(lines, line)) {
    // The key has to start the line, so indented or commented-out entries are passed over. The
    // first line that matches decides the result, even when its value is unusable.
    if (line.compare(0, key.size(), key) != 0) continue;
    const std::size_t end = line.rfind('"');
    // With no closing quote, rfind lands on the opening one, at key.size() - 1, and the value
    // counts as missing.
    if (end < key.size()) return "";
    std::string value = line.substr(key.size(), end - key.size());
    // With home "/home/u", "$HOME/Pictures" becomes "/home/u/Pictures". What is still not an
    // absolute path afterwards is dropped.
    if (value.compare(0, 5, "$HOME") == 0) {
      if (home.empty()) return "";
      value = home + value.substr(5);
    }
    return value.empty() || value[0] != '/' ? "" : value;
  }
  return "";
}

}  // namespace

Frame ScreenshotPicture(const Frame& frame, PixelAspect aspect) {
  Frame picture;
  if (frame.width <= 0 || frame.height <= 0) return picture;
  picture.width = kScreenshotWidth;
  // Multiplying before dividing keeps the rounding loss below one row.
  picture.height =
      kScreenshotWidth * PictureUnitHeight(aspect) / PictureUnitWidth(aspect);
  picture.pixels.resize(static_cast<std::size_t>(picture.width) *
                        picture.height);
  PictureScaler scaler;
  scaler.Configure(frame.width, frame.height, picture.width, picture.height);
  scaler.Scale(frame.pixels.data(), picture.pixels.data(), scaler.WholeArea());
  return picture;
}

std::vector<std::string> ScreenshotDirectories(
    const std::string& picturesVariable, const std::string& userDirsText,
    const std::string& home) {
  // Candidates stand in order of preference. Empty ones are left out and duplicates stay, so the
  // list can be empty when nothing is known.
  const std::string candidates[] = {
      picturesVariable, PicturesOfUserDirs(userDirsText, home), home};
  std::vector<std::string> directories;
  std::copy_if(std::begin(candidates), std::end(candidates),
               std::back_inserter(directories),
               [](const std::string& directory) { return !directory.empty(); });
  return directories;
}

std::string ScreenshotFileName(const std::tm& when, int attempt) {
  char name[64];
  // tm_year counts from 1900 and tm_mon from 0. Five past nine and seven seconds is written
  // 090507. Attempts below 2 add nothing to the name; attempt 2 adds "-2" before the extension.
  std::snprintf(name, sizeof name, "morlex-%04d-%02d-%02d-%02d%02d%02d",
                when.tm_year + 1900, when.tm_mon + 1, when.tm_mday,
                when.tm_hour, when.tm_min, when.tm_sec);
  std::string file = name;
  if (attempt >= 2) file += "-" + std::to_string(attempt);
  return file + ".png";
}

}  // namespace host::present
