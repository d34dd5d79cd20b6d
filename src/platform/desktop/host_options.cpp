/*
 * Turns the command line into settings and an action for the host, and supplies the help and
 * refusal texts. ParseHostOptions feeds the arguments one by one to Apply, which changes the
 * settings in place and answers with a problem in words, or with an empty string when it accepts
 * the argument. The first problem ends the parsing with the action Refuse. Conflicts between
 * options are judged after the last argument, so their order does not matter there. Nothing here
 * prints or exits; that is left to the caller.
 */
#include "platform/desktop/host_options.h"

#include <filesystem>
#include <system_error>

#include "platform/system/system.h"

namespace host::desktop {
namespace {

using Action = ParsedHostOptions::Action;

// Writes to scale only once the whole text has passed, so a refused value leaves the setting as it
// was.
bool ReadScale(const std::string& text, int& scale) {
  // At most three digits keep value at 999 or below, so the sum cannot overflow. A bare --scale
  // arrives here as an empty text and is refused as well.
  if (text.empty() || text.size() > 3) return false;
  int value = 0;
  for (char digit : text) {
    if (digit < '0' || digit > '9') return false;
    value = value * 10 + (digit - '0');
  }
  if (value < 1 || value > kLargestScale) return false;
  scale = value;
  return true;
}

// One option applied to `parsed`; the problem with it, or "".
std::string Apply(const std::string& argument, ParsedHostOptions& parsed) {
  HostOptions& options = parsed.options;
  const std::size_t equals = argument.find('=');
  // Without an '=', equals is npos and substr takes the whole argument. Only the first '=' splits:
  // "--record=a=b" gives the name "--record" and the value "a=b".
  const std::string name = argument.substr(0, equals);
  // Tells "--help=" from "--help": value is empty for both, but a plain switch refuses the '='.
  const bool hasValue = equals != std::string::npos;
  const std::string value = hasValue ? argument.substr(equals + 1) : "";

  if (name == "--help" || name == "-h" || name == "--version" ||
      name == "--fullscreen" || name == "--window") {
    if (hasValue) return "option " + name + " takes no value";
    // Help wins over version in either order, since --version leaves ShowHelp alone while --help
    // overwrites ShowVersion. Between --fullscreen and --window the last one given holds.
    if (name == "--help" || name == "-h")
      parsed.action = Action::ShowHelp;
    else if (name == "--version" && parsed.action != Action::ShowHelp)
      parsed.action = Action::ShowVersion;
    else if (name == "--fullscreen")
      options.fullscreen = true;
    else if (name == "--window")
      options.fullscreen = false;
    return "";
  }
  if (name == "--scale") {
    if (!ReadScale(value, options.scale))
      return "--scale needs a whole number from 1 to " +
             std::to_string(kLargestScale) + " (--scale=N), not '" + value +
             "'";
    return "";
  }
  if (name == "--aspect") {
    if (value == "4:3")
      options.aspect = present::PixelAspect::Classic;
    else if (value == "square")
      options.aspect = present::PixelAspect::Square;
    else
      return "--aspect is 4:3 or square, not '" + value + "'";
    return "";
  }
  if (name == "--data-dir") {
    if (value.empty()) return "--data-dir needs a directory (--data-dir=DIR)";
    options.dataDirectory = value;
    return "";
  }
  if (name == "--record" || name == "--replay") {
    if (value.empty()) return name + " needs a file (" + name + "=FILE)";
    (name == "--record" ? options.recordPath : options.replayPath) = value;
    return "";
  }
  if (name == "--headless") {
    if (hasValue) return "option --headless takes no value";
    options.headless = true;
    return "";
  }
  // A lone "-" and an empty argument are not reported as options; they fall through to the message
  // below.
  if (argument.size() > 1 && argument[0] == '-')
    return "unknown option '" + argument + "'";
  return "unexpected argument '" + argument + "' (the game takes none)";
}

}  // namespace

ParsedHostOptions ParseHostOptions(const std::vector<std::string>& arguments) {
  ParsedHostOptions parsed;
  for (const std::string& argument : arguments) {
    const std::string problem = Apply(argument, parsed);
    if (!problem.empty()) {
      // Replaces an action accepted earlier, so "--help --bogus" is refused and shows no help.
      parsed.action = Action::Refuse;
      parsed.problem = problem;
      return parsed;
    }
  }
  const HostOptions& options = parsed.options;
  // Help and version requests skip these checks, so "--headless --help" still shows the help.
  if (parsed.action == Action::Run) {
    // Tested first, so --headless with only --record gets this message; all three options together
    // get the one below.
    if (options.headless && options.replayPath.empty()) {
      parsed.action = Action::Refuse;
      parsed.problem = "--headless replays a recording: give --replay=FILE";
    } else if (!options.recordPath.empty() && !options.replayPath.empty()) {
      parsed.action = Action::Refuse;
      parsed.problem = "--record and --replay cannot be given together";
    }
  }
  return parsed;
}

std::string CheckDataDirectory(const std::string& directory) {
  std::error_code error;
  // Given an error code, status does not throw; a path it cannot examine fails one of the two
  // tests below. It follows symbolic links, so a link to a directory is accepted. The u8string
  // marks the bytes as UTF-8, which on Windows keeps them from being read in the system's code
  // page.
  const auto status = std::filesystem::status(
      std::u8string(directory.begin(), directory.end()), error);
  if (!std::filesystem::exists(status))
    return "--data-dir: there is no directory '" + directory + "'";
  if (!std::filesystem::is_directory(status))
    return "--data-dir: '" + directory + "' is not a directory";
  return "";
}

// The largest scale is put in from kLargestScale, as in the message for a bad --scale, so the help
// and the check cannot drift apart.
std::string HostUsage() {
  return "Usage: morlex [OPTION]...\n"
         "MORLEX, the mine-finding puzzle, in a window of its own.\n"
         "\n"
         "  --fullscreen     start in fullscreen\n"
         "  --window         start in a window (the default)\n"
         "  --scale=N        a window N times the picture's size (320 x 240,\n"
         "                   or 320 x 200 with square pixels), N from 1 to " +
         std::to_string(kLargestScale) +
         ";\n"
         "                   the default is the largest that fits the "
         "desktop\n"
         "  --aspect=4:3     the picture's shape on a monitor of its time "
         "(the default)\n"
         "  --aspect=square  square pixels\n"
         "  --data-dir=DIR   start as if started in DIR\n"
         "  --record=FILE    write everything the game takes from outside\n"
         "                   (clock, mouse, keys, BLASTER, the high-score\n"
         "                   file) into FILE, for a bug report or a test\n"
         "  --replay=FILE    play a recording back; it stops with a message\n"
         "                   where the game no longer does what it recorded\n"
         "  --headless       with --replay: no window, no sound, as fast as\n"
         "                   it goes\n"
         "  --help           show this help and exit\n"
         "  --version        show the version and exit\n"
         "\n"
         "Keys: Alt+Enter or F11 switch fullscreen on and off; F12 saves a\n"
         "screenshot in " +
         os::ScreenshotFolderWords() + ".\n";
}

// Expects a problem without a final line break, as ParseHostOptions gives it, and adds the
// program's name and the line breaks itself.
std::string HostRefusal(const std::string& problem) {
  return "morlex: " + problem + "\nTry 'morlex --help' for more information.\n";
}

}  // namespace host::desktop
