// The command shell as far as the game uses it: "CD" and a bare directory
// listing redirected into a file. The listing's file lives in the DOS
// layer's memory, so the search leaves nothing on the host's disk.
#include <string>
#include <vector>

#include "platform/dos/dos_internal.h"
#include "platform/machine.h"

namespace pc {
namespace {

// Cuts blanks and tabs from both ends. The result is a view into the caller's text, so it lives
// only as long as that text does.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < text.size()) {
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
      ++start;
    std::size_t end = start;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    // Trailing blanks leave end equal to start, and no word is added. No word is ever empty, which
    // ListDirectory needs when it calls front() on each one.
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end;
  }
  return words;
}

// "CD\", "CD \GAMES", "CD GAMES": the current directory moves when the
// directory exists.
void ChangeDirectory(std::string_view argument) {
  argument = Trim(argument);
  if (argument.empty()) return;
  // A directory that does not resolve leaves the current one as it was, without any report.
  if (const auto directory = dos::ResolveDirectory(argument))
    dos::CurrentSettings().currentDirectory = *directory;
}

// "DIR <name> [/S] /B > <file>".
void ListDirectory(std::string_view arguments) {
  const std::size_t redirect = arguments.find('>');
  if (redirect == std::string_view::npos) return;
  const std::string_view target = Trim(arguments.substr(redirect + 1));
  // A second '>' directly after the first, as in ">> LIST.TXT", ends the command with no file
  // written.
  if (target.empty() || target.front() == '>') return;
  std::string pattern;
  bool recursive = false;
  bool bare = false;
  for (const std::string& word : Words(arguments.substr(0, redirect))) {
    if (word.front() != '/') {
      if (!pattern.empty()) return;
      pattern = word;
      continue;
    }
    // Switches may be joined in one word: "/S/B" sets both flags because the inner slash is
    // skipped. An unknown letter drops the whole command.
    for (std::size_t i = 1; i < word.size(); ++i) {
      if (word[i] == 's' || word[i] == 'S')
        recursive = true;
      else if (word[i] == 'b' || word[i] == 'B')
        bare = true;
      else if (word[i] != '/')
        return;
    }
  }
  if (pattern.empty() || !bare) return;
  // The target is resolved before the search, so a target that cannot be resolved costs no
  // directory walk.
  const auto output = dos::ResolveFile(target);
  if (!output) return;

  std::string listing;
  const dos::Settings& settings = dos::CurrentSettings();
  // A listing held in the settings replaces the search altogether; the pattern is then not even
  // resolved.
  if (settings.listing) {
    listing = *settings.listing;
  } else if (const auto start = dos::ResolveFile(pattern)) {
    for (const std::string& path :
         dos::FindFilesBelow(start->directory, start->name, recursive))
      listing += dos::ToDosPath(path) + "\r\n";
  }
  // Runs also when nothing was found, so the output file then exists with no bytes in it.
  dos::AddMemoryFile(*output, false)->bytes = std::move(listing);
}

// The word must be followed by the end of the line, a blank, a tab, a backslash or a dot. So
// "CD\GAMES" and "CD.." count as CD, while "CDX" does not.
bool StartsWithWord(std::string_view line, std::string_view word) {
  if (line.size() < word.size() ||
      !dos::EqualNoCase(line.substr(0, word.size()), word))
    return false;
  return line.size() == word.size() || line[word.size()] == ' ' ||
         line[word.size()] == '\t' || line[word.size()] == '\\' ||
         line[word.size()] == '.';
}

}  // namespace

void RunShellCommand(std::string_view commandLine) {
  const std::string_view line = Trim(commandLine);
  if (StartsWithWord(line, "CD")) {
    // Only the two letters are cut off: "CD\" passes on "\", and "CD \GAMES" passes on " \GAMES",
    // which ChangeDirectory trims.
    ChangeDirectory(line.substr(2));
  } else if (StartsWithWord(line, "DIR")) {
    ListDirectory(line.substr(3));
  }
}

}  // namespace pc
