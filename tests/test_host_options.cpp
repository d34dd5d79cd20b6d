// The window host's options, read before the game starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/host_options.h"

namespace {

using host::desktop::CheckDataDirectory;
using host::desktop::HostUsage;
using host::desktop::ParsedHostOptions;
using host::desktop::ParseHostOptions;
using Action = ParsedHostOptions::Action;
using host::present::PixelAspect;

using Arguments = std::vector<std::string>;

// Joins the arguments with single spaces and no quoting, so an argument that holds a space, such
// as "--replay=a b.mrr", reads as two. The result only labels failures and is never parsed again.
std::string Shown(const Arguments& arguments) {
  std::string line = "morlex";
  for (const auto& argument : arguments) line += " " + argument;
  return line;
}

// Each row states all four settings, not just those its arguments name, so an option that disturbs
// another setting, or a changed default, fails here too.
TEST(ParseHostOptions, SettingsForTheWindow) {
  struct Case {
    Arguments arguments;
    bool fullscreen;
    // 0 is what the options hold when no scale was given. It cannot be asked for: --scale=0 is
    // refused, and the values taken run from 1 to 16, both tried here.
    int scale;
    PixelAspect aspect;
    std::string dataDirectory;
  };
  const auto classic = PixelAspect::Classic, square = PixelAspect::Square;
  // When an option is repeated or contradicted, the later one wins: --scale=3 then --scale=2 gives
  // 2, and --window undoes a --fullscreen before it but not one after it.
  const Case cases[] = {
      {{}, false, 0, classic, ""},
      {{"--fullscreen"}, true, 0, classic, ""},
      {{"--fullscreen", "--window"}, false, 0, classic, ""},
      {{"--window", "--fullscreen"}, true, 0, classic, ""},
      {{"--scale=1"}, false, 1, classic, ""},
      {{"--scale=16"}, false, 16, classic, ""},
      {{"--scale=3", "--scale=2"}, false, 2, classic, ""},
      {{"--aspect=square"}, false, 0, square, ""},
      {{"--aspect=square", "--aspect=4:3"}, false, 0, classic, ""},
      {{"--data-dir=/usr/share/morlex"},
       false,
       0,
       classic,
       "/usr/share/morlex"},
      {{"--fullscreen", "--scale=4", "--aspect=square", "--data-dir=x"},
       true,
       4,
       square,
       "x"},
  };
  for (const Case& c : cases) {
    const ParsedHostOptions parsed = ParseHostOptions(c.arguments);
    const std::string line = Shown(c.arguments);
    EXPECT_EQ(parsed.action, Action::Run) << line;
    EXPECT_EQ(parsed.options.fullscreen, c.fullscreen) << line;
    EXPECT_EQ(parsed.options.scale, c.scale) << line;
    EXPECT_EQ(parsed.options.aspect, c.aspect) << line;
    EXPECT_EQ(parsed.options.dataDirectory, c.dataDirectory) << line;
  }
}

// The paths are kept as they were typed. The test creates none of these recordings, so parsing
// must succeed without opening them.
TEST(ParseHostOptions, RecordingAndReplaying) {
  struct Case {
    Arguments arguments;
    std::string record, replay;
    bool headless;
  };
  // A space inside an argument stays part of the path, and of two --replay options the second
  // counts. --headless appears only beside --replay, because alone it is refused.
  const Case cases[] = {
      {{"--record=run.mrr"}, "run.mrr", "", false},
      {{"--replay=run.mrr"}, "", "run.mrr", false},
      {{"--headless", "--replay=a b.mrr"}, "", "a b.mrr", true},
      {{"--replay=x", "--replay=y", "--fullscreen"}, "", "y", false},
  };
  for (const Case& c : cases) {
    const ParsedHostOptions parsed = ParseHostOptions(c.arguments);
    const std::string line = Shown(c.arguments);
    // A refusal carries its reason in `problem`, so printing it shows why a row that should run
    // did not.
    EXPECT_EQ(parsed.action, Action::Run) << line << ": " << parsed.problem;
    EXPECT_EQ(parsed.options.recordPath, c.record) << line;
    EXPECT_EQ(parsed.options.replayPath, c.replay) << line;
    EXPECT_EQ(parsed.options.headless, c.headless) << line;
  }
}

// Help beats version in whichever order they come, and either beats the settings given with it.
TEST(ParseHostOptions, HelpAndVersion) {
  const std::pair<Arguments, Action> cases[] = {
      {{"--help"}, Action::ShowHelp},
      {{"-h"}, Action::ShowHelp},
      {{"--version"}, Action::ShowVersion},
      {{"--version", "--help"}, Action::ShowHelp},
      {{"--help", "--version"}, Action::ShowHelp},
      {{"--fullscreen", "--version"}, Action::ShowVersion},
  };
  for (const auto& [arguments, action] : cases)
    EXPECT_EQ(ParseHostOptions(arguments).action, action) << Shown(arguments);
}

// Each refusal is one line that starts by naming what is wrong.
TEST(ParseHostOptions, RefusesWhatItCannotRead) {
  // The rows also fix which complaint comes first. With --scale=0 and --bogus both wrong, the
  // earlier one is reported, while an unknown option is refused even after a valid --help.
  // 99999999999 does not fit a 32-bit int, so it must be refused and not wrapped into range. The
  // rows for --headless alone and for --record with --replay hold options that are each well
  // formed and fail only by their combination.
  const std::pair<Arguments, const char*> cases[] = {
      {{"--scale=0"}, "--scale needs"},
      {{"--scale=17"}, "--scale needs"},
      {{"--scale=999"}, "--scale needs"},
      {{"--scale=99999999999"}, "--scale needs"},
      {{"--scale=-2"}, "--scale needs"},
      {{"--scale=2x"}, "--scale needs"},
      {{"--scale="}, "--scale needs"},
      {{"--scale"}, "--scale needs"},
      {{"--aspect=16:10"}, "--aspect is"},
      {{"--aspect"}, "--aspect is"},
      {{"--data-dir="}, "--data-dir needs"},
      {{"--data-dir"}, "--data-dir needs"},
      {{"--fullscreen=yes"}, "option --fullscreen takes no value"},
      {{"--help=me"}, "option --help takes no value"},
      {{"--colour"}, "unknown option '--colour'"},
      {{"-x"}, "unknown option '-x'"},
      {{"game.sav"}, "unexpected argument 'game.sav'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--help", "--bogus"}, "unknown option '--bogus'"},
      {{"--record="}, "--record needs a file"},
      {{"--replay"}, "--replay needs a file"},
      {{"--headless=yes", "--replay=r"}, "option --headless takes no value"},
      {{"--headless"}, "--headless replays a recording"},
      {{"--record=a", "--replay=b"}, "--record and --replay cannot"},
      {{"--scale=0", "--bogus"}, "--scale needs"},
  };
  for (const auto& [arguments, problem] : cases) {
    const ParsedHostOptions parsed = ParseHostOptions(arguments);
    EXPECT_EQ(parsed.action, Action::Refuse) << Shown(arguments);
    // Searching backwards from position 0 can match only at the very start, so this is a
    // starts-with test: a message with the text further on gives npos, not 0.
    EXPECT_EQ(parsed.problem.rfind(problem, 0), 0u)
        << Shown(arguments) << ": " << parsed.problem;
    EXPECT_EQ(parsed.problem.find('\n'), std::string::npos);
  }
}

// An empty string means the directory is accepted; otherwise the result is the message to show. A
// file and a missing path must give different messages.
TEST(CheckDataDirectory, AcceptsOnlyADirectory) {
  const auto base =
      std::filesystem::path(testing::TempDir()) / "morlex_host_options_test";
  std::filesystem::create_directories(base);
  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // the checks look at it.
  std::ofstream(base / "a_file") << "x";
  EXPECT_EQ(CheckDataDirectory(base.string()), "");
  EXPECT_NE(
      CheckDataDirectory((base / "a_file").string()).find("is not a directory"),
      std::string::npos);
  EXPECT_NE(CheckDataDirectory((base / "missing").string())
                .find("there is no directory"),
            std::string::npos);
  // The checks above are EXPECTs, which do not leave the test, so the directory is removed even
  // when one of them fails.
  std::filesystem::remove_all(base);
}

// The list is kept by hand and not taken from the parser, so a new option has to be added here as
// well as to the usage text.
TEST(HostUsage, NamesEveryOption) {
  const std::string usage = HostUsage();
  for (const char* option :
       {"--fullscreen", "--window", "--scale=N", "--aspect=4:3",
        "--aspect=square", "--data-dir=DIR", "--record=FILE", "--replay=FILE",
        "--headless", "--help", "--version"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
