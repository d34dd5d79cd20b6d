// The title page, its OK button and the dissolve into the menu.
#include <gtest/gtest.h>

#include "app/globals.h"
#include "app/random.h"
#include "game_support.h"
#include "gfx/title.h"

namespace {

using game::Drawn;
using game::Script;
using support::PictureMatches;

class Title : public ::testing::Test {
 protected:
  void SetUp() override {
    game::FreshGame();
    // The title switches the graphics mode on itself.
    pc::ResetMachine();
    LoadInterruptStub();
    MouseReset();
    SetMouseRangeX(0, 319);
    SetMouseRangeY(0, 200);
  }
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
  ASSERT_EQ(game::Run(script, TitleScreen), support::RunEnd::Returned);

  const auto title = Drawn(game::DrawExpectedTitlePage);
  EXPECT_TRUE(PictureMatches(game::Snapped("title"), title));
  EXPECT_TRUE(PictureMatches(game::Snapped("still-waiting"), title));
  EXPECT_EQ(menuShown, 1);
  EXPECT_EQ(pc::ActivePage(), 0);
  EXPECT_EQ(pc::VisiblePage(), 0);
}

TEST_F(Title, DissolveEndsWithTheMenuInsideTheTitleFrameWhateverTheOrder) {
  const auto menu = Drawn([] { game::DrawExpectedMenu(false, false); });
  const auto framedMenu = Drawn([] {
    DrawRaisedBox(0, 0, 319, 199, 0);
    game::DrawExpectedMenu(false, false);
  });
  for (const float seed : {1.0f, 2.0f, 36000.0f}) {
    SCOPED_TRACE(seed);
    SetUp();
    SeedRandom(seed);
    ASSERT_EQ(game::Run(Script().Click(232, 152), TitleScreen),
              support::RunEnd::Returned);
    EXPECT_TRUE(PictureMatches(support::PageCopy(0), framedMenu));
    EXPECT_TRUE(PictureMatches(support::PageCopy(1), menu));
    EXPECT_TRUE(PictureMatches(support::PageCopy(2), support::FilledPicture()));
  }
}

}  // namespace
