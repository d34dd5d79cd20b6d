// Finds the directory that holds the font file, the game's marker for its
// data: the current directory, or else the first copy the shell's listing
// of the whole drive names.
#include "app/data_path.h"

#include <algorithm>
#include <string>

#include "app/game_files.h"
#include "app/globals.h"
#include "gfx/text_screen.h"
#include "platform/machine.h"

namespace {

constexpr std::string_view kFontName = kFontFile;

std::string ToUpperAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return text;
}

std::string TrimBlanks(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void DetectDataPath() {
  dataPath = "";
  PrintText(" Detecting working directory...");
  int file = pc::OpenFile(kFontName, pc::FileMode::Random);
  if (pc::FileLength(file) > 0) {
    pc::CloseFile(file);
    PrintLine("[OK]");
    return;
  }
  pc::CloseFile(file);
  // Only a file that opened is known to be empty; one that cannot be read
  // may hold a player's font and stays.
  if (file != 0) pc::DeleteFile(kFontName);

  pc::RunShellCommand("CD\\");
  pc::RunShellCommand(std::string("DIR ") + kFontFile + " /S /B > " +
                      kListingFile);
  // A listing that could not be made at all means the same as an empty one.
  file = pc::OpenFile(kListingFile, pc::FileMode::Input);
  if (pc::FileLength(file) == 0) {
    PrintLine("");
    PrintLine("");
    PrintLine(" ERROR: Could not detect working directory.");
    PrintLine(std::string("        There is a file missing (") + kFontFile +
              ")");
    PrintLine("");
    pc::EndProgram();
  }
  pc::ReadLine(file, dataPath);
  dataPath = TrimBlanks(ToUpperAscii(dataPath));

  // An 11-character window never equals the 10-character name, so this
  // finds the name only where it ends the line.
  for (std::size_t i = 0; i < dataPath.size(); ++i) {
    if (dataPath.substr(i, kFontName.size() + 1) == kFontName) {
      dataPath.resize(i);
      break;
    }
  }
  if (dataPath.empty() || dataPath.back() != '\\') dataPath += '\\';
  pc::CloseFile(file);
  pc::DeleteFile(kListingFile);
  PrintLine("[OK]");
}
