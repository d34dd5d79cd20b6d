// The title page, its OK button and the dissolve into the menu.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/random.h"
#include "platform/boot.h"
#include "platform/host.h"
#include "support/screen.h"
#include "ui/title.h"

namespace {

using support::MatchesGolden;
using support::PictureMatches;
using support::RunEnd;
using support::Script;

class Title : public ::testing::Test {
 protected:
  // The title switches the graphics mode on itself.
  void SetUp() override { support::FreshScreen({.graphicsMode = false}); }
};

TEST_F(Title, OnlyALeftPressStrictlyInsideOkIsTaken) {
  Script script;
  script.Snap("title")
      .Move(230, 152)
      .Press("right")
      .Release()
      .Press("both")
      .Release()
      .Click(210, 152)  // on the button's outer ring
      .Click(250, 152)
      .Click(230, 142)
      .Click(230, 162)
      .Click(100, 100)  // elsewhere
      .Move(209.5, 152)
      .Snap("still-waiting")
      .Click(210.5, 152);  // half a pixel inside the ring counts
  ASSERT_EQ(support::Run(script, TitleScreen), RunEnd::Returned);

  EXPECT_TRUE(MatchesGolden(support::Snapped("title"), "title"));
  EXPECT_TRUE(MatchesGolden(support::Snapped("still-waiting"), "title"));
  EXPECT_EQ(menuShown, 1);
  EXPECT_EQ(pc::ActivePage(), 0);
  EXPECT_EQ(pc::VisiblePage(), 0);
}

TEST_F(Title, DissolveEndsWithTheMenuInsideTheTitleFrameWhateverTheOrder) {
  for (const float seed : {1.0f, 2.0f, 36000.0f}) {
    SCOPED_TRACE(seed);
    SetUp();
    SeedRandom(seed);
    ASSERT_EQ(support::Run(Script().Click(232, 152), TitleScreen),
              RunEnd::Returned);
    EXPECT_TRUE(MatchesGolden(support::PageCopy(0), "title_dissolved"));
    EXPECT_TRUE(MatchesGolden(support::PageCopy(1), "menu"));
    EXPECT_TRUE(PictureMatches(support::PageCopy(2), support::FilledPicture()));
  }
}

TEST_F(Title, TheDissolveRevealsTwoBlocksPerRevealSound) {
  const double click = support::SoundSeconds("click.mrx");
  const double reveal = support::SoundSeconds("reveal.mrx");
  for (const int sound : {0, 1}) {
    SCOPED_TRACE(sound ? "sound on" : "sound off");
    SetUp();
    soundOn = static_cast<std::int16_t>(sound);
    Script script;
    script.Move(232, 152).Snap("pressed").Press().Release();
    ASSERT_EQ(support::Run(script, TitleScreen), RunEnd::Returned);
    // From the press: the click, the half-second look of the pressed
    // button, then 35 pairs of blocks, each pair followed by the sound.
    const double seconds =
        static_cast<double>(host::NowMicros() -
                            host::headless::SnapshotNamed("pressed").atMicros) /
        1e6;
    EXPECT_NEAR(seconds, 0.5 + (sound ? click + 35 * reveal : 0), 0.05);
  }
}

}  // namespace
