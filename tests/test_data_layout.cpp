// Where the window's program finds the game's files, and how the machine's
// DOS starts from that layout at every reset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/data_layout.h"
#include "platform/dos/dos.h"
#include "platform/machine.h"
#include "support/dos_sandbox.h"

namespace {

using Paths = std::vector<std::string>;

// Sets an environment variable for the test's length (nullptr: unset).
class Variable {
 public:
  Variable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    Set(value);
  }
  ~Variable() { Set(saved_ ? saved_->c_str() : nullptr); }
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

 private:
  void Set(const char* value) {
    if (value)
      setenv(name_, value, 1);
    else
      unsetenv(name_);
  }
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(FindDataLayout, TheDataLiesRelativeToTheBinaryAndAsXdgSays) {
  struct Case {
    const char* dataHome;
    const char* home;
    const char* dataDirs;
    std::string player;
    Paths shared;
  };
  const Case cases[] = {
      {"/xdg/data",
       "/home/p",
       "/opt/share:relative:/usr/share",
       "/xdg/data/morlex",
       {"/opt/share/morlex", "/usr/share/morlex"}},
      {nullptr,
       "/home/p",
       nullptr,
       "/home/p/.local/share/morlex",
       {"/usr/local/share/morlex", "/usr/share/morlex"}},
      {"relative/ignored",
       "/home/p",
       "",
       "/home/p/.local/share/morlex",
       {"/usr/local/share/morlex", "/usr/share/morlex"}},
      {nullptr, nullptr, "/games", "", {"/games/morlex"}},
  };
  for (const Case& c : cases) {
    const Variable dataHome("XDG_DATA_HOME", c.dataHome);
    const Variable home("HOME", c.home);
    const Variable dataDirs("XDG_DATA_DIRS", c.dataDirs);
    const pc::DataLayout layout =
        host::desktop::FindDataLayout("/opt/morlex/bin");
    const std::string seen = "for HOME=" + std::string(c.home ? c.home : "");
    EXPECT_EQ(layout.playerDirectory, c.player) << seen;

    // Beside the binary as the build lays it out, then the installed data
    // from the binary's own place; then the player's, then the shared ones.
    const Paths& found = layout.dataDirectories;
    ASSERT_EQ(found.size(), 2 + (c.player.empty() ? 0 : 1) + c.shared.size())
        << seen;
    EXPECT_EQ(found[0], "/opt/morlex/bin/data") << seen;
    const std::string installed = found[1];
    EXPECT_EQ(installed.rfind("/opt/morlex/bin/../share/", 0), 0u) << installed;
    if (!c.player.empty()) {
      EXPECT_EQ(found[2], c.player) << seen;
    }
    EXPECT_EQ(Paths(found.end() - c.shared.size(), found.end()), c.shared)
        << seen;

    // What an install put there is only read; the player's copy takes the
    // changes.
    Paths unwritable = {installed};
    unwritable.insert(unwritable.end(), c.shared.begin(), c.shared.end());
    EXPECT_EQ(layout.unwritableDirectories, unwritable) << seen;
  }
}

TEST(CacheDirectory, LiesWhereXdgSays) {
  struct Case {
    const char* cacheHome;
    const char* home;
    std::string cache;
  };
  const Case cases[] = {
      {"/xdg/cache", "/home/p", "/xdg/cache/morlex"},
      {nullptr, "/home/p", "/home/p/.cache/morlex"},
      {"relative/ignored", "/home/p", "/home/p/.cache/morlex"},
      {nullptr, "relative", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    const Variable cacheHome("XDG_CACHE_HOME", c.cacheHome);
    const Variable home("HOME", c.home);
    EXPECT_EQ(host::desktop::CacheDirectory(), c.cache)
        << "for HOME=" << (c.home ? c.home : "");
  }
}

TEST(FindDataLayout, WithoutTheBinarysPlaceOnlyXdgRemains) {
  const Variable dataHome("XDG_DATA_HOME", "/xdg");
  const Variable dataDirs("XDG_DATA_DIRS", "/usr/share");
  const pc::DataLayout layout = host::desktop::FindDataLayout("");
  EXPECT_EQ(layout.dataDirectories,
            (Paths{"/xdg/morlex", "/usr/share/morlex"}));
}

TEST(BinaryDirectory, IsWhereThisProgramLies) {
  EXPECT_EQ(host::desktop::BinaryDirectory(), MORLEX_BINARY_DIR "/tests");
}

// The host gives its layout once, before the machine's reset; every reset
// starts from it again, whatever a test changed since.
TEST(SetDataLayout, EachResetStartsFromTheHostsLayout) {
  support::DosSandbox drive;
  drive.Write("installed/MORLEX.FNT", "font");
  pc::SetDataLayout({{drive.Host("installed")},
                     drive.Host("player"),
                     {drive.Host("installed")}});
  pc::SetDataDirectoryCandidates({drive.Host("other")});
  pc::SetOverlayDirectory("");
  pc::ResetDos();
  pc::SetDriveRoot(drive.Root());
  EXPECT_EQ(pc::DataDirectoryCandidates(), Paths{drive.Host("installed")});
  EXPECT_EQ(pc::OverlayDirectory(), drive.Host("player"));

  // The installed data is not written, not even by root.
  ASSERT_TRUE(pc::ReplaceFile("C:\\INSTALLED\\NEW.HSC", "scores", 6));
  EXPECT_FALSE(drive.Exists("installed/NEW.HSC"));
  EXPECT_EQ(drive.Read("player/NEW.HSC"), "scores");

  pc::SetDataLayout({});
  pc::ResetDos();
  EXPECT_EQ(pc::DataDirectoryCandidates(), Paths{});
  EXPECT_EQ(pc::OverlayDirectory(), "");
}

}  // namespace
