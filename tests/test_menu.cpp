// The main menu: its picture, hover frames, and what each button does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/globals.h"
#include "support/screen.h"
#include "ui/menu.h"

namespace {

using support::MatchesGolden;
using support::PictureMatches;
using support::RunEnd;
using support::Script;

// Points inside each button (in the menu's button order) at which the mouse
// wait sees only real changes.
constexpr int kInside[6][2] = {{100, 64},  {100, 128}, {160, 64},
                               {160, 128}, {220, 64},  {220, 128}};
// These index kInside, kButtonNames and the program's own hoverShown alike, so the order must
// match the menu's. It runs column by column, upper button first.
constexpr int kNewGame = 0, kHelp = 1, kHighScores = 2, kQuit = 3,
              kBackToGame = 4, kSound = 5;
// These are parts of the golden pictures' names, as in "menu_hover_help", so changing one means
// renaming its picture.
constexpr const char* kButtonNames[6] = {
    "new_game", "help", "high_scores", "quit", "back_to_game", "sound"};

// The golden picture of the menu on black with the pointer resting on
// `button`, or on none.
std::string HoveredMenu(int button) {
  return button < 0 ? "menu"
                    : std::string("menu_hover_") + kButtonNames[button];
}

class Menu : public ::testing::Test {
 protected:
  // In these tests gameState 1 means no game is running, 0 that one is under way and 2 that a new
  // one is requested. Tests that loop over cases call SetUp themselves, since the framework runs
  // it just once per test.
  void SetUp() override {
    support::FreshScreen();
    gameState = 1;
  }
  // Each point has whole cell coordinates, x being a multiple of 4 and y of 8: (100, 64) is column
  // 26, row 9. The mouse wait rounds the first position it sees, so at a fractional one a resting
  // pointer would look like a change.
  static Script& Click(Script& script, int button) {
    return script.Click(kInside[button][0], kInside[button][1]);
  }
};

TEST_F(Menu, TheFirstMenuAfterTheTitleIsNotDrawnAgain) {
  FillBox(0, 0, 319, 199, 3);
  // Tells MenuLoop that the menu is already on the screen. Colour 3 stands in for that picture: it
  // must survive the first run untouched, and the flag must be used up, so that the second run
  // draws.
  menuShown = 1;
  EXPECT_EQ(support::Run(Script().Move(300, 8).Snap("first"), MenuLoop),
            RunEnd::ScriptEnded);
  EXPECT_TRUE(
      PictureMatches(support::Snapped("first"), support::FilledPicture(3)));
  EXPECT_EQ(menuShown, 0);

  EXPECT_EQ(support::Run(Script().Move(300, 16).Snap("second"), MenuLoop),
            RunEnd::ScriptEnded);
  EXPECT_TRUE(MatchesGolden(support::Snapped("second"), "menu_over_picture"));
}

TEST_F(Menu, HoverFramesFollowThePointerAndMoveOnOneEvent) {
  struct Step {
    // Fractions are needed because the mouse moves in half pixels across: SOUND still has its
    // frame at 248.5 and has lost it at 249.
    double x, y;
    int hovered;  // -1: no frame
  };
  // The order matters, since each step starts from the frame the one before left. A single move
  // has to take away the old frame and draw the new one before the snapshot.
  const Step steps[] = {
      {100, 64, kNewGame},
      {100, 128, kHelp},  // straight from one button to the next
      {70, 128, -1},      // HELP's left outline counts as outside
      {160, 64, kHighScores},
      {160, 128, kQuit},
      {220, 64, kBackToGame},  // shown although the button is idle
      {220, 128, kSound},
      {220, 158, -1},  // SOUND's bottom outline
      {248.5, 128, kSound},
      {249, 128, -1},
      {40, 96, -1},
  };
  Script script;
  for (std::size_t i = 0; i < std::size(steps); ++i)
    script.Move(steps[i].x, steps[i].y).Snap("step" + std::to_string(i));
  // All steps run in one MenuLoop, and the snapshots are compared afterwards by name, so a wrong
  // picture does not stop the later steps.
  EXPECT_EQ(support::Run(script, MenuLoop), RunEnd::ScriptEnded);

  for (std::size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("pointer at " + std::to_string(steps[i].x) + ", " +
                 std::to_string(steps[i].y));
    EXPECT_TRUE(MatchesGolden(support::Snapped("step" + std::to_string(i)),
                              HoveredMenu(steps[i].hovered)));
  }
}

// hoverShown outlives MenuLoop. Returning through the dialog leaves it set, so the next menu takes
// the frame as already drawn and shows none on that button. Only moving off clears it, and coming
// back then draws the frame.
TEST_F(Menu, AFrameLeftShowingDoesNotReappearAfterTheMenuIsDrawnAgain) {
  Script first;
  Click(first, kNewGame).Click(220, 144);  // and OK in the mine-count dialog
  ASSERT_EQ(support::Run(first, MenuLoop), RunEnd::Returned);
  ASSERT_EQ(hoverShown[kNewGame], 1);

  gameState = 1;
  // The golden "menu" lies on black, so what the first run left on the screen has to go.
  FillBox(0, 0, 319, 199, 0);
  Script second;
  second.Release()
      .Move(100, 64)
      .Move(100, 72)
      .Snap("back-on-new-game")
      .Move(40, 96)
      .Move(100, 64)
      .Snap("left-and-came-back");
  EXPECT_EQ(support::Run(second, MenuLoop), RunEnd::ScriptEnded);
  EXPECT_TRUE(MatchesGolden(support::Snapped("back-on-new-game"), "menu"));
  EXPECT_TRUE(MatchesGolden(support::Snapped("left-and-came-back"),
                            HoveredMenu(kNewGame)));
}

// Sound starts off, so the first click turns it on and the second off again, ending at the 0 it
// began with. The snapshot after each click checks the button's face for both directions.
TEST_F(Menu, SoundNamesTheChangeItMakes) {
  soundOn = 0;
  Script script;
  Click(script, kSound).Snap("switched-on");
  Click(script, kSound).Snap("switched-off");
  EXPECT_EQ(support::Run(script, MenuLoop), RunEnd::ScriptEnded);
  // The raised button drawn after the press covers the right and bottom of
  // the inner hover frame, which lie on the button's outline.
  EXPECT_TRUE(
      MatchesGolden(support::Snapped("switched-on"), "menu_sound_switched_on"));
  EXPECT_TRUE(MatchesGolden(support::Snapped("switched-off"),
                            "menu_sound_switched_off"));
  EXPECT_EQ(soundOn, 0);
}

// While idle, the click must leave the hover picture and gameState alone and MenuLoop still
// waiting, which is why that run ends with the script. During a game the same click makes MenuLoop
// return with gameState still 0.
TEST_F(Menu, BackToGameIsDeadWhileIdleAndReturnsDuringAGame) {
  Script idle;
  Click(idle, kBackToGame).Snap("idle-click");
  EXPECT_EQ(support::Run(idle, MenuLoop), RunEnd::ScriptEnded);
  EXPECT_TRUE(
      MatchesGolden(support::Snapped("idle-click"), HoveredMenu(kBackToGame)));
  EXPECT_EQ(gameState, 1);

  // The frame was still showing when that menu ended, so the menu drawn
  // again shows none on the button.
  gameState = 0;
  Script playing;
  Click(playing, kBackToGame);
  EXPECT_EQ(support::Run(playing, MenuLoop), RunEnd::Returned);
  EXPECT_EQ(gameState, 0);
  EXPECT_TRUE(MatchesGolden(support::PageCopy(0), "menu_back_to_game_pressed"));
}

TEST_F(Menu, NewGameAsksForTheMineCountAndReturnsWithAGameRequested) {
  Script script;
  // The second click is OK in the mine-count dialog; until it comes, MenuLoop does not return.
  Click(script, kNewGame).Click(220, 144);
  EXPECT_EQ(support::Run(script, MenuLoop), RunEnd::Returned);
  EXPECT_EQ(gameState, 2);
  EXPECT_TRUE(MatchesGolden(support::PageCopy(0), "menu_new_game_chosen"));
}

TEST_F(Menu, QuitEndsTheProgramWithTheButtonPressed) {
  Script script;
  Click(script, kQuit);
  // The program ends from inside MenuLoop, so its caller never gets control back. Page 0 can still
  // be read afterwards to see the pressed button.
  EXPECT_EQ(support::Run(script, MenuLoop), RunEnd::ProgramEnded);
  EXPECT_TRUE(MatchesGolden(support::PageCopy(0), "menu_quit_pressed"));
}

TEST_F(Menu, HelpAndHighScoresGiveBackTheMenuAsItWasAndLeaveTheGameAlone) {
  for (const int button : {kHelp, kHighScores}) {
    SCOPED_TRACE(kButtonNames[button]);
    SetUp();
    gameState = 0;
    // A game's picture waits on page 1 and the empty board on page 2.
    std::memset(pc::PagePixels(1), 5, 320 * 200);
    // The pages hold one byte per pixel, and each gets its own colour, so a screen that used
    // either page as scratch space, or swapped the two, would be caught.
    std::memset(pc::PagePixels(2), 6, 320 * 200);
    Script script;
    script.Move(kInside[button][0], kInside[button][1]).Snap("before");
    // The press opens the screen and the click at (280, 168) leaves it. The "back" picture must
    // equal "before", which was taken with the pointer on the button, so its hover frame has to
    // return too.
    script.Press().Release().Snap("covered").Click(280, 168).Snap("back");
    EXPECT_EQ(support::Run(script, MenuLoop), RunEnd::ScriptEnded);

    const auto before = support::Snapped("before");
    // Without this check the comparison below would also pass if the screen had never opened.
    EXPECT_FALSE(support::Snapped("covered") == before)
        << "the screen covers the menu";
    EXPECT_TRUE(PictureMatches(support::Snapped("back"), before));
    EXPECT_TRUE(
        PictureMatches(support::PageCopy(1), support::FilledPicture(5)));
    EXPECT_TRUE(
        PictureMatches(support::PageCopy(2), support::FilledPicture(6)));
  }
}

TEST_F(Menu, OtherButtonsAndClicksOffTheButtonsDoNothing) {
  Script script;
  // The right button, and then both together, are pressed on NEW GAME, where a left click would
  // open the dialog. The clicks that follow use the left button but fall between or just outside
  // the buttons.
  script.Move(100, 64).Press("right").Release().Press("both").Release();
  script.Click(70, 64).Click(123, 64).Click(100, 42).Click(100, 95);
  script.Click(128, 96).Click(30, 96).Snap("after");
  EXPECT_EQ(support::Run(script, MenuLoop), RunEnd::ScriptEnded);
  EXPECT_EQ(gameState, 1);
  EXPECT_TRUE(MatchesGolden(support::Snapped("after"), "menu"));
}

// For SOUND, the setting before the press decides: switching it off is still heard, switching it
// on is not.
TEST_F(Menu, ClicksSoundOnlyWhereAButtonActs) {
  struct Case {
    const char* what;
    int soundBefore;
    int button;
    const char* press;
    bool heard;
  };
  const Case cases[] = {
      {"SOUND switched off clicks", 1, kSound, "left", true},
      {"SOUND switched on is silent", 0, kSound, "left", false},
      {"BACK TO GAME while idle is silent", 1, kBackToGame, "left", false},
      {"a right click on a button is silent", 1, kNewGame, "right", false},
      {"HELP clicks", 1, kHelp, "left", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Needed in every round: a silent row follows a row that clicks, and sound captured earlier
    // would make it look heard.
    SetUp();
    soundOn = static_cast<std::int16_t>(c.soundBefore);
    Script script;
    script.Move(kInside[c.button][0], kInside[c.button][1])
        .Press(c.press)
        .Release();
    EXPECT_EQ(support::Run(script, MenuLoop), RunEnd::ScriptEnded);
    EXPECT_EQ(!host::headless::CapturedAudio().empty(), c.heard);
  }
}

}  // namespace
