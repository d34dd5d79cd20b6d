// Reading and writing the script format described in script.h.
#include "platform/replay/script.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numeric>

namespace host::script {
namespace {

// Longest pause one line may ask for, and latest machine time a line may
// name; far beyond any real run, small enough that the clock cannot
// overflow.
constexpr double kLongestStepSeconds = 1e6;
// Seconds are kept as whole microseconds in 64 bits, so this limit comes to 1e15, far inside the
// range even after many steps of kLongestStepSeconds are added.
constexpr double kLatestMachineSeconds = 1e9;
constexpr std::int64_t kMostIdleWaits = 1'000'000'000;
// Position tests the doubled x against this limit, so x in a script reaches 16383.5 at most while
// y reaches 32767.
constexpr int kLargestDriverUnit = 32767;
constexpr std::size_t kLargestFileBytes = 1 << 20;

// Pairs a script word with the bytes that a Key step carries. KeyNamed searches by name and
// FormatKey by key, so both columns must stay free of duplicates or a key would not read back as
// it was written.
struct NamedKey {
  std::string_view name;
  std::string_view key;
};
using namespace std::string_view_literals;
// The sv suffix keeps the full length of literals that begin with a zero byte. Built from a plain
// char pointer, such a view would end at that byte and be empty, and all those keys would look
// alike.
constexpr NamedKey kNamedKeys[] = {
    {"ENTER", "\r"},   {"ESC", "\x1b"},     {"SPACE", " "},
    {"TAB", "\t"},     {"BACKSPACE", "\b"}, {"UP", "\0H"sv},
    {"DOWN", "\0P"sv}, {"LEFT", "\0K"sv},   {"RIGHT", "\0M"sv},
    {"HOME", "\0G"sv}, {"END", "\0O"sv},    {"PGUP", "\0I"sv},
    {"PGDN", "\0Q"sv}, {"INS", "\0R"sv},    {"DEL", "\0S"sv},
    {"F1", "\0;"sv},   {"F2", "\0<"sv},     {"F3", "\0="sv},
    {"F4", "\0>"sv},   {"F5", "\0?"sv},     {"F6", "\0@"sv},
    {"F7", "\0A"sv},   {"F8", "\0B"sv},     {"F9", "\0C"sv},
    {"F10", "\0D"sv},  {"F11", "\0\x85"sv}, {"F12", "\0\x86"sv},
};

struct ButtonName {
  std::string_view name;
  int buttons;
};
// Buttons 0 is missing because `release` stands for it. Values 4 to 7 have no name either and are
// written as `buttons N`.
constexpr ButtonName kButtonNames[] = {{"left", 1}, {"right", 2}, {"both", 3}};

const char* const kHexDigits = "0123456789abcdef";

// Takes both cases, though EncodeHex writes small letters only. The -1 for any other character is
// what DecodeHex tests for.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Replaces `bytes` with the decoded pairs: "0d4b" gives the two bytes 0x0D and 0x4B. Empty hex
// succeeds with no bytes, so callers that need a certain length must check it themselves. After a
// bad digit `bytes` holds the pairs before it and must not be used.
bool DecodeHex(std::string_view hex, std::string& bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = HexValue(hex[i]), low = HexValue(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    bytes += static_cast<char>(high * 16 + low);
  }
  return true;
}

std::string EncodeHex(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0x85 would be negative, and the shift below would index
    // before the start of the digits.
    const auto byte = static_cast<unsigned char>(c);
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 15];
  }
  return hex;
}

// The ranges are spelled out so that the answer does not depend on the locale.
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// A DOS file name, 8.3, without a directory.
bool IsDosFileName(std::string_view name) {
  // The first dot splits the name. A second one lands in the extension, where it is not a name
  // character, so "A.B.C" is refused.
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? "" : name.substr(dot + 1);
  auto plain = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), IsNameCharacter);
  };
  // "SAVE" and "SAVE.DAT" pass. "SAVE." fails for its empty extension and ".DAT" for its empty
  // base.
  return !base.empty() && base.size() <= 8 && plain(base) &&
         extension.size() <= 3 && plain(extension) &&
         (dot == std::string_view::npos || !extension.empty());
}

// Snapshot names become file names; keep them plain.
bool IsSnapName(std::string_view name) {
  // A leading dot or dash is refused, and no slash or backslash passes anywhere, so a name cannot
  // lead into another directory.
  return !name.empty() && IsNameCharacter(name[0]) && name[0] != '-' &&
         std::all_of(name.begin(), name.end(),
                     [](char c) { return IsNameCharacter(c) || c == '.'; });
}

// One line of a script, cut at the first '#' and split into words. The '#' counts everywhere, even
// inside a key or a value, which is why FormatKey and EscapeValue write it in hex. The checking
// methods throw through Fail, so what they return has already been validated.
class LineParser {
 public:
  LineParser(std::string_view text, int line)
      : line_(line), text_(text.substr(0, text.find('#'))) {
    // Words part at the blanks of the C locale; a script holds thousands
    // of lines, too many for a stream each.
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    const std::string_view rest = text_;
    for (std::size_t start = rest.find_first_not_of(kBlanks);
         start != std::string_view::npos;) {
      const std::size_t end = rest.find_first_of(kBlanks, start);
      // For the last word `end` may be npos. The length is then a huge number, which substr cuts
      // down to what is left of the line.
      words_.emplace_back(rest.substr(start, end - start));
      start = end == std::string_view::npos
                  ? end
                  : rest.find_first_not_of(kBlanks, end);
    }
  }

  bool Empty() const { return words_.empty(); }
  // Verb and Count need a line that is not Empty: with no words there is no first word to return,
  // and the subtraction in Count would wrap around.
  const std::string& Verb() const { return words_[0]; }
  std::size_t Count() const { return words_.size() - 1; }
  // Word 0 is the verb, so arguments start at 1. The index is not checked; call Expect or look at
  // Count first.
  const std::string& Word(std::size_t i) const { return words_[i]; }
  const std::string& Text() const { return text_; }

  [[noreturn]] void Fail(const std::string& message) const {
    throw ScriptError(line_, message);
  }

  // Counts arguments without the verb. For an event this must come after TakeTiming, or `after 2`
  // would be counted as two more arguments.
  void Expect(std::size_t count, const char* form) const {
    if (Count() != count) Fail("expected '" + std::string(form) + "'");
  }

  double Number(const std::string& token) const {
    // Plain decimal numbers only: no hex, no inf or nan.
    const bool plain =
        !token.empty() &&
        token.find_first_not_of("0123456789+-.eE") == std::string::npos;
    char* end = nullptr;
    const double value = std::strtod(token.c_str(), &end);
    // strtod must have used the whole token: "1-2" has only permitted characters but stops at the
    // second sign. "1e999" is caught by the isfinite test.
    if (!plain || *end != '\0' || !std::isfinite(value))
      Fail("'" + token + "' is not a number");
    return value;
  }

  // The range is tested in seconds, before scaling, so llround gets only values that fit. "0.25"
  // becomes 250000; anything finer than a microsecond is rounded.
  std::int64_t Micros(const std::string& token, double mostSeconds) const {
    const double seconds = Number(token);
    if (seconds < 0 || seconds > mostSeconds)
      Fail("'" + token + "' seconds is out of range (0 to " +
           FormatSeconds(std::llround(mostSeconds * 1e6)) + ")");
    return std::llround(seconds * 1e6);
  }

  // The token is read as a double, so "1e3" counts as 1000. The limits must be small enough for a
  // double to hold exactly, as those of the callers here are. The cast comes after the range test
  // because converting a value that does not fit is undefined.
  std::int64_t Whole(const std::string& token, std::int64_t low,
                     std::int64_t high) const {
    const double value = Number(token);
    if (value != std::floor(value) || value < static_cast<double>(low) ||
        value > static_cast<double>(high))
      Fail("'" + token + "' must be a whole number from " +
           std::to_string(low) + " to " + std::to_string(high));
    return static_cast<std::int64_t>(value);
  }

  // Reads two words from `first`, which the caller has made sure exist. The driver's x runs in
  // half steps of the script's: "10.5 20" becomes driverX 21 and driverY 20.
  Move Position(std::size_t first) const {
    const double x = Number(words_[first]), y = Number(words_[first + 1]);
    if (x * 2 != std::floor(x * 2) || y != std::floor(y))
      Fail("x must be a multiple of 0.5, y whole");
    if (std::fabs(x * 2) > kLargestDriverUnit ||
        std::fabs(y) > kLargestDriverUnit)
      Fail("the position lies outside the mouse driver's range");
    return Move{static_cast<int>(x * 2), static_cast<int>(y)};
  }

  // Tries the names first, then a single character as itself, then one or two bytes in hex. "0x41"
  // is the same key as "A", and "0x0048" the same as "UP".
  std::string KeyNamed(const std::string& name) const {
    const auto* named =
        std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                     [&](const NamedKey& k) { return k.name == name; });
    if (named != std::end(kNamedKeys)) return std::string(named->key);
    std::string bytes;
    if (name.size() == 1) return name;
    if ((name.size() == 4 || name.size() == 6) &&
        name.compare(0, 2, "0x") == 0 &&
        DecodeHex(std::string_view(name).substr(2), bytes))
      return bytes;
    Fail("unknown key '" + name + "'");
  }

  // Takes a trailing `after S` or `at T` off the words.
  void TakeTiming(Step& step) {
    // The shortest timed line has three words, such as `close at 5`. A step without timing words
    // is left as it came.
    if (words_.size() < 3) return;
    const std::string& word = words_[words_.size() - 2];
    if (word != "after" && word != "at") return;
    if (word == "after") {
      step.timing = Timing::After;
      step.micros = Micros(words_.back(), kLongestStepSeconds);
    } else {
      step.timing = Timing::At;
      step.micros = Micros(words_.back(), kLatestMachineSeconds);
    }
    // With the timing gone, Expect sees only the event's own arguments. `word` refers into this
    // vector and must not be used after the resize.
    words_.resize(words_.size() - 2);
  }

  // Works on the raw text instead of the words, so that blanks inside a value survive: "env A=x
  // y" keeps both spaces. Blanks at the ends of the assignment are dropped, so a value that ends
  // in a space has to write it as \x20.
  Env Environment() const {
    // The verb is the first word on the line, so the first "env" found is the verb itself and not
    // part of the assignment.
    const std::size_t start = text_.find("env") + 3;
    const std::size_t first = text_.find_first_not_of(" \t", start);
    const std::size_t last = text_.find_last_not_of(" \t\r");
    const std::string assignment =
        first == std::string::npos ? "" : text_.substr(first, last - first + 1);
    // Only the first '=' divides, so a value may hold more of them. It may also be empty, as in
    // "env A=".
    const std::size_t equals = assignment.find('=');
    Env env;
    env.name = assignment.substr(0, equals);
    const bool goodName =
        !env.name.empty() && !(env.name[0] >= '0' && env.name[0] <= '9') &&
        std::all_of(env.name.begin(), env.name.end(),
                    [](char c) { return IsNameCharacter(c) && c != '-'; });
    if (equals == std::string::npos || !goodName)
      Fail("expected 'env NAME=VALUE'");
    const std::string raw = assignment.substr(equals + 1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] != '\\') {
        env.value += raw[i];
        continue;
      }
      std::string byte;
      // The first test also makes sure that i + 2 is not past the end, which substr would throw
      // on. If the value stops right after \x, DecodeHex succeeds with no bytes, and the size test
      // catches it.
      if (raw.compare(i, 2, "\\x") != 0 ||
          !DecodeHex(std::string_view(raw).substr(i + 2, 2), byte) ||
          byte.size() != 1)
        Fail("a backslash in a value must start \\xNN");
      env.value += byte;
      // An escape is four characters long; the loop's own step adds the fourth.
      i += 3;
    }
    return env;
  }

  // The first digit pair is the most significant byte, matching the order in which
  // FormatFingerprint prints.
  std::uint64_t Fingerprint(const std::string& token) const {
    std::string bytes;
    if (token.size() != 16 || !DecodeHex(token, bytes))
      Fail("'" + token + "' is not a fingerprint of 16 hex digits");
    return std::accumulate(bytes.begin(), bytes.end(), std::uint64_t{0},
                           [](std::uint64_t value, char c) {
                             // Without the cast a byte of 0x80 or more could be sign-extended and
                             // set all the bits above it.
                             return value << 8 | static_cast<unsigned char>(c);
                           });
  }

 private:
  int line_;
  std::string text_;
  std::vector<std::string> words_;
};

// Turns the lines into one Script, in order. The first error throws and nothing of the script is
// returned. Run moves the result out, so a parser serves for one text.
class ScriptParser {
 public:
  Script Run(std::string_view text) {
    std::size_t start = 0;
    int line = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      // Lines count from 1, blank and comment lines included, so that errors name the line an
      // editor shows. A '\r' before the line break does no harm, since LineParser treats it as a
      // blank.
      ParseLine(text.substr(start, end - start), ++line);
      start = end + 1;
    }
    return std::move(script_);
  }

 private:
  // Each step gets a copy of the line's timing and line number. Nothing may follow `end`, and p
  // supplies the line number for that error.
  void Add(const LineParser& p, Action action, const Step& timing) {
    if (ended_) p.Fail("the recording has already ended");
    Step step = timing;
    step.action = std::move(action);
    script_.steps.push_back(std::move(step));
  }

  void ParseHeader(const LineParser& p) {
    const std::string& verb = p.Verb();
    if (verb == std::string(kRecordingMagic)) {
      // seenLine_ is set by ParseLine after this call, so it tells of earlier lines only. Blank
      // lines and comments do not set it and may stand above the header.
      if (seenLine_) p.Fail("'morlex-recording' must be the first line");
      p.Expect(1, "morlex-recording FORMAT");
      const auto format = p.Whole(p.Word(1), 1, 1000);
      if (format != kRecordingFormat)
        p.Fail("recording format " + std::to_string(format) +
               " is not known; this game reads format " +
               std::to_string(kRecordingFormat));
      script_.recordingFormat = static_cast<int>(format);
      return;
    }
    // A format of 0 means that no header line has been read; Whole admits no format below 1.
    if (script_.recordingFormat == 0)
      p.Fail("'" + verb + "' belongs in a recording only");
    if (verb == "version") {
      p.Expect(1, "version V");
      if (!script_.gameVersion.empty()) p.Fail("a second version line");
      script_.gameVersion = p.Word(1);
      return;
    }
    p.Expect(3, "file NAME SIZE HEX");
    FileImage file;
    file.name = p.Word(1);
    if (!IsDosFileName(file.name))
      p.Fail("'" + file.name + "' is not a DOS file name");
    for (const FileImage& earlier : script_.files)
      if (earlier.name == file.name) p.Fail("a second copy of " + file.name);
    // The size is limited before anything is decoded.
    const auto size = static_cast<std::size_t>(
        p.Whole(p.Word(2), 0, static_cast<std::int64_t>(kLargestFileBytes)));
    std::string bytes;
    // An empty file has "-" in place of its hex, because splitting at blanks could never yield an
    // empty word.
    const bool empty = size == 0 && p.Word(3) == "-";
    if (!empty && (!DecodeHex(p.Word(3), bytes) || bytes.size() != size))
      p.Fail("the file's bytes are not " + std::to_string(size) +
             " bytes of hex");
    file.bytes.assign(bytes.begin(), bytes.end());
    script_.files.push_back(std::move(file));
  }

  void ParseLine(std::string_view text, int line) {
    LineParser p(text, line);
    if (p.Empty()) return;
    const std::string verb = p.Verb();
    if (verb == std::string(kRecordingMagic) || verb == "version" ||
        verb == "file") {
      ParseHeader(p);
      seenLine_ = true;
      return;
    }
    seenLine_ = true;
    Step timing;
    timing.line = line;
    const bool event = verb == "move" || verb == "press" || verb == "release" ||
                       verb == "buttons" || verb == "key" || verb == "close";
    // Only these verbs, whose actions IsEvent accepts, may carry `after` or `at`. On any other
    // line the two words stay and fail as surplus arguments or a bad value.
    if (event) p.TakeTiming(timing);
    if (verb == "move") {
      p.Expect(2, "move X Y");
      Add(p, p.Position(1), timing);
    } else if (verb == "click") {
      // One line becomes three steps with the same line number: move, left button down, all
      // buttons up. `click` takes no timing; timed clicks are written as separate events.
      p.Expect(2, "click X Y");
      Add(p, p.Position(1), timing);
      Add(p, Buttons{1}, timing);
      Add(p, Buttons{0}, timing);
    } else if (verb == "press") {
      p.Expect(1, "press left|right|both");
      const auto* found = std::find_if(
          std::begin(kButtonNames), std::end(kButtonNames),
          [&](const ButtonName& b) { return b.name == p.Word(1); });
      if (found == std::end(kButtonNames))
        p.Fail("expected 'press left|right|both'");
      Add(p, Buttons{found->buttons}, timing);
    } else if (verb == "release") {
      p.Expect(0, "release");
      Add(p, Buttons{0}, timing);
    } else if (verb == "buttons") {
      p.Expect(1, "buttons N");
      Add(p, Buttons{static_cast<int>(p.Whole(p.Word(1), 0, 7))}, timing);
    } else if (verb == "key") {
      p.Expect(1, "key K");
      Add(p, Key{p.KeyNamed(p.Word(1))}, timing);
    } else if (verb == "close") {
      p.Expect(0, "close");
      Add(p, Close{}, timing);
    } else if (verb == "wait") {
      p.Expect(1, "wait SECONDS");
      Add(p, Pause{p.Micros(p.Word(1), kLongestStepSeconds)}, timing);
    } else if (verb == "idle") {
      p.Expect(1, "idle N");
      Add(p, Idle{p.Whole(p.Word(1), 1, kMostIdleWaits)}, timing);
    } else if (verb == "snap") {
      p.Expect(1, "snap NAME");
      if (!IsSnapName(p.Word(1)))
        p.Fail("a snapshot name is letters, digits, '_', '-' and '.'");
      Add(p, Snap{p.Word(1)}, timing);
    } else if (verb == "clock") {
      p.Expect(1, "clock SECONDS");
      const double seconds = p.Number(p.Word(1));
      if (seconds < 0 || seconds >= 86400)
        p.Fail("clock needs 0 <= seconds < 86400");
      Add(p, Clock{seconds}, timing);
    } else if (verb == "env") {
      Add(p, p.Environment(), timing);
    } else if (verb == "check") {
      // With one argument the check is of the picture, marked by an empty file name; with two it
      // is of the named file.
      if (p.Count() == 1) {
        Add(p, Check{"", p.Fingerprint(p.Word(1))}, timing);
      } else {
        p.Expect(2, "check [FILE] HASH");
        if (!IsDosFileName(p.Word(1)))
          p.Fail("'" + p.Word(1) + "' is not a DOS file name");
        Add(p, Check{p.Word(1), p.Fingerprint(p.Word(2))}, timing);
      }
    } else if (verb == "end") {
      p.Expect(0, "end");
      Add(p, End{}, timing);
      // Set after Add, which would otherwise refuse the `end` step itself.
      ended_ = true;
    } else {
      p.Fail("unknown step '" + verb + "'");
    }
  }

  Script script_;
  bool seenLine_ = false;
  bool ended_ = false;
};

// Chooses the form that KeyNamed reads back to the same bytes: the name if there is one, else the
// character, else hex.
std::string FormatKey(const std::string& key) {
  const auto* named =
      std::find_if(std::begin(kNamedKeys), std::end(kNamedKeys),
                   [&](const NamedKey& k) { return k.key == key; });
  if (named != std::end(kNamedKeys)) return std::string(named->name);
  const auto first = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
  // Space has a name and does not get here. '#' would start a comment, so it is written as 0x23.
  if (key.size() == 1 && first > 0x20 && first < 0x7F && first != '#')
    return key;
  return "0x" + EncodeHex(key);
}

std::string FormatPosition(const Move& move) {
  std::string x = std::to_string(move.driverX / 2);
  // Division drops the half and, for -1, the sign too: -1 / 2 is 0, so the minus is put back to
  // give "-0.5". For -3 the quotient -1 already carries it, giving "-1.5".
  if (move.driverX % 2 != 0)
    x = (move.driverX < 0 && move.driverX / 2 == 0 ? "-" : "") + x + ".5";
  return x + " " + std::to_string(move.driverY);
}

std::string EscapeValue(const std::string& value) {
  std::string escaped;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    // Environment trims the ends of the assignment, so a space there must be escaped to survive.
    // Spaces inside the value are kept as they are.
    const bool edge = (i == 0 || i + 1 == value.size()) && c == ' ';
    if (c < 0x20 || c >= 0x7F || c == '#' || c == '\\' || edge)
      escaped += "\\x" + EncodeHex(value.substr(i, 1));
    else
      escaped += static_cast<char>(c);
  }
  return escaped;
}

std::string FormatFingerprint(std::uint64_t value) {
  // Sixteen digits and the closing zero. Leading zeros are printed because the parser insists on
  // 16 digits.
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

// The overloads cover each kind of action, and std::visit will not compile if a new kind has none.
// The text must stay in the form that ParseLine accepts.
std::string FormatAction(const Action& action) {
  struct Formatter {
    std::string operator()(const Move& m) const {
      return "move " + FormatPosition(m);
    }
    std::string operator()(const Buttons& b) const {
      const auto* named = std::find_if(
          std::begin(kButtonNames), std::end(kButtonNames),
          [&](const ButtonName& n) { return n.buttons == b.buttons; });
      // `buttons 3` therefore comes out as `press both`, which parses to the same step.
      if (named != std::end(kButtonNames))
        return "press " + std::string(named->name);
      return b.buttons == 0 ? "release"
                            : "buttons " + std::to_string(b.buttons);
    }
    std::string operator()(const Key& k) const {
      return "key " + FormatKey(k.key);
    }
    std::string operator()(const Close&) const { return "close"; }
    std::string operator()(const Pause& p) const {
      return "wait " + FormatSeconds(p.micros);
    }
    std::string operator()(const Idle& i) const {
      return "idle " + std::to_string(i.waits);
    }
    std::string operator()(const Snap& s) const { return "snap " + s.name; }
    std::string operator()(const Clock& c) const {
      return "clock " + FormatSeconds(std::llround(c.seconds * 1e6));
    }
    std::string operator()(const Env& e) const {
      return "env " + e.name + "=" + EscapeValue(e.value);
    }
    std::string operator()(const Check& c) const {
      return "check " + (c.file.empty() ? "" : c.file + " ") +
             FormatFingerprint(c.fingerprint);
    }
    std::string operator()(const End&) const { return "end"; }
  };
  return std::visit(Formatter{}, action);
}

}  // namespace

ScriptError::ScriptError(int lineNumber, const std::string& message)
    : std::runtime_error("script line " + std::to_string(lineNumber) + ": " +
                         message),
      line(lineNumber) {}

// Must agree with the verbs that ParseLine lets carry a timing; the player also uses it to tell
// which steps answer a wait for input.
bool IsEvent(const Action& action) {
  return std::holds_alternative<Move>(action) ||
         std::holds_alternative<Buttons>(action) ||
         std::holds_alternative<Key>(action) ||
         std::holds_alternative<Close>(action);
}

Script Parse(std::string_view text) { return ScriptParser().Run(text); }

std::string FormatSeconds(std::int64_t micros) {
  // 1500000 gives "1.5", 250 gives "0.00025" and 2000000 gives "2". Only non-negative times are
  // meant to come here; Micros refuses others.
  std::string text = std::to_string(micros / 1000000);
  const std::int64_t fraction = micros % 1000000;
  if (fraction != 0) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%06" PRId64, fraction);
    std::string rest = digits;
    // The fraction is not zero, so at least one digit stays after the trailing zeros are removed.
    rest.erase(rest.find_last_not_of('0') + 1);
    text += "." + rest;
  }
  return text;
}

// A click was split while parsing and is written as its three separate steps.
std::string FormatStep(const Step& step) {
  std::string line = FormatAction(step.action);
  if (step.timing == Timing::After)
    line += " after " + FormatSeconds(step.micros);
  else if (step.timing == Timing::At)
    line += " at " + FormatSeconds(step.micros);
  return line;
}

// Writes "-" for an empty file, as ParseHeader expects.
std::string FormatFile(const FileImage& file) {
  const std::string bytes(file.bytes.begin(), file.bytes.end());
  return "file " + file.name + " " + std::to_string(file.bytes.size()) + " " +
         (bytes.empty() ? "-" : EncodeHex(bytes));
}

}  // namespace host::script
