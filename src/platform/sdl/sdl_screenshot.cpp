// F12: the picture the player sees, as a PNG in the pictures directory.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/present/screenshot.h"
#include "platform/sdl/sdl_host.h"
#include "platform/system/system.h"

namespace host::sdl {
namespace {

// Turns the picture now on show into a PNG on disk and reports the outcome on stderr.
// SaveScreenshot takes the picture and the local time once, gathers candidate directories from the
// environment, the user-dirs text and the system, and hands them one by one to SaveInto until a
// path comes back. SaveInto finds an unused name and lets WritePng fill the file; its failures
// travel back through `problem`.
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and an empty one look the same to callers; a std::string must not be built
  // from null.
  return value ? value : "";
}

std::string UserDirsText() {
  std::string config = Environment("XDG_CONFIG_HOME");
  if (config.empty() && !Environment("HOME").empty())
    config = Environment("HOME") + "/.config";
  if (config.empty()) return "";
  // A file that cannot be opened yields empty text, the same result as having no config directory.
  std::ifstream file(config + "/user-dirs.dirs");
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Writes `picture` as an 8-bit RGB PNG; false when the file could not take
// it.
bool WritePng(std::FILE* file, const pc::Frame& picture) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Built before the setjmp below, so a jump back from libpng skips neither its construction nor
  // its destruction.
  std::vector<png_byte> row(static_cast<std::size_t>(picture.width) * 3);
  // libpng reports its failures by jumping back here.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    const std::uint32_t* pixels =
        picture.pixels.data() + static_cast<std::size_t>(y) * picture.width;
    for (int x = 0; x < picture.width; ++x) {
      // The cast keeps the low byte: 0xFF204060 gives 0x20, 0x40, 0x60, and the top byte is
      // dropped.
      row[3 * x] = static_cast<png_byte>(pixels[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(pixels[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(pixels[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Saves into `directory` under a new name; the file's path, or "" with
// `problem` set.
std::string SaveInto(const std::string& directory, const pc::Frame& picture,
                     const std::tm& when, std::string& problem) {
  for (int attempt = 1; attempt < 100; ++attempt) {
    const std::string path =
        directory + "/" + present::ScreenshotFileName(when, attempt);
    std::FILE* file = os::CreateNewFile(path);
    // Only a taken name leads to another attempt, up to 99; other errors end the search in this
    // directory.
    if (!file && errno == EEXIST) continue;
    if (!file) {
      problem = path + ": " + std::strerror(errno);
      return "";
    }
    const bool written = WritePng(file, picture);
    // The close comes first in the test so that it also happens after a failed write; it can fail
    // itself, when buffered bytes are flushed.
    if (std::fclose(file) == 0 && written) return path;
    problem = path + ": could not be written";
    os::RemoveFile(path);
    return "";
  }
  problem = directory + ": too many screenshots in this second";
  return "";
}

}  // namespace

void SaveScreenshot() {
  const pc::Frame picture =
      present::ScreenshotPicture(ShownPicture(), Geometry().aspect);
  if (picture.pixels.empty()) return;
  const std::tm when = os::LocalTime(std::time(nullptr));
  // Stays as the message when no candidate is a directory; otherwise the last failed SaveInto
  // replaces it.
  std::string problem = "no pictures or home directory";
  std::vector<std::string> directories = present::ScreenshotDirectories(
      Environment("XDG_PICTURES_DIR"), UserDirsText(), Environment("HOME"));
  const std::string known = os::KnownPicturesFolder();
  if (!known.empty()) directories.insert(directories.begin(), known);
  for (const std::string& directory : directories) {
    if (!os::IsDirectory(directory)) continue;
    const std::string path = SaveInto(directory, picture, when, problem);
    if (!path.empty()) {
      std::fprintf(stderr, "morlex: screenshot saved as %s\n", path.c_str());
      return;
    }
  }
  std::fprintf(stderr, "morlex: could not save a screenshot (%s)\n",
               problem.c_str());
}

}  // namespace host::sdl
