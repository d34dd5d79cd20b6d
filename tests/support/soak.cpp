/*
 * Plays random games through the whole program and compares the game with a model of what it
 * should be doing. RunSoak starts a fresh machine for each session and installs a feeder through
 * which the host asks Driver::Feed for steps. Each call handles one expected phase: it checks the
 * globals, the page or the score file, appends the next steps and notes the phase they should lead
 * to. A check therefore judges the steps of an earlier call. The first failed check ends the soak,
 * and its text goes into the result.
 */
#include "support/soak.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "app/game_files.h"
#include "app/globals.h"
#include "app/startup.h"
#include "platform/boot.h"
#include "platform/devices/devices.h"
#include "platform/dos/dos.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "support/game_script.h"
#include "support/system.h"
#include "support/temp_directory.h"

namespace support {
namespace {

namespace fs = std::filesystem;

// Thrown by Driver::Fail. RunSession has no handler for it, so it reaches the catch in RunSoak,
// which stores its text.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Rectangles as the screens' layout tables give them; a click counts
// strictly inside.
struct Rect {
  int left, top, right, bottom;
};
enum MenuButton { kNewGame, kHelp, kHighScores, kQuit, kBackToGame, kSound };
// Indexed by MenuButton, so the order of the entries must follow that enum.
constexpr Rect kMenuButtons[6] = {{70, 42, 123, 95},  {70, 105, 123, 158},
                                  {133, 42, 186, 95}, {133, 105, 186, 158},
                                  {196, 42, 249, 95}, {196, 105, 249, 158}};
constexpr Rect kTitleOk = {210, 142, 250, 162};
constexpr Rect kCountUp = {131, 110, 150, 130};
constexpr Rect kCountDown = {151, 110, 170, 130};
constexpr Rect kCountOk = {200, 132, 240, 152};
constexpr Rect kResultOk = {180, 90, 230, 110};
constexpr Rect kPageOk = {260, 160, 300, 180};
constexpr Rect kSpaceKey = {80, 104, 91, 115};
constexpr Rect kBackspaceKey = {92, 104, 103, 115};
constexpr Rect kNameOk = {196, 132, 236, 152};

// Points at which a click hits nothing, per screen.
constexpr std::pair<int, int> kDeadOnMenu[] = {
    {64, 96}, {128, 96}, {128, 160}, {20, 16}, {300, 192}};
constexpr std::pair<int, int> kDeadOnDialog[] = {
    {100, 64}, {20, 16}, {300, 192}, {72, 160}};
// The lists cannot be shared between screens: (100, 96) is dead here, but during name entry it is
// the key O (84 + 12 + 4 in the second letter row).
constexpr std::pair<int, int> kDeadOnResult[] = {
    {100, 96}, {20, 16}, {300, 192}, {236, 112}};
constexpr std::pair<int, int> kDeadOnNameEntry[] = {
    {220, 112}, {20, 16}, {300, 192}, {120, 160}};
constexpr std::pair<int, int> kDeadOnPage[] = {
    {100, 96}, {280, 152}, {20, 192}};

// Counts Feed calls. Past half of this number Playing clicks a mine on purpose, so the limit
// itself is met only when even that does not bring the game to an end.
constexpr int kMaxFeedsPerGame = 20000;
constexpr std::size_t kKeptScriptChars = 6000;

// Where the driver believes the program to be. The phase is set when the steps are appended,
// before they have run, so it is a prediction that the next Feed puts to the test.
enum class Phase {
  SoundQuestion,
  Title,
  Menu,
  MineCount,
  Playing,
  Result,
  AfterWin,
  NameEntry,
  Page,
  Quitting
};

const char* PhaseName(Phase phase) {
  switch (phase) {
    case Phase::SoundQuestion:
      return "sound question";
    case Phase::Title:
      return "title";
    case Phase::Menu:
      return "menu";
    case Phase::MineCount:
      return "mine count";
    case Phase::Playing:
      return "playing";
    case Phase::Result:
      return "result";
    case Phase::AfterWin:
      return "after a win";
    case Phase::NameEntry:
      return "name entry";
    case Phase::Page:
      return "help or high-score page";
    case Phase::Quitting:
      return "quitting";
  }
  return "?";
}

// What the next call of Playing may find: after MineClick the game must be over, after SafeClick
// or BackToGame it may be won, and after None it must still be running.
enum class Action { None, SafeClick, MineClick, BackToGame };

std::string Kib(std::size_t bytes) {
  std::ostringstream text;
  // Adding 512 rounds to the nearest KiB: 1535 bytes give 1, 1536 give 2.
  text << (bytes + 512) / 1024 << " KiB";
  return text.str();
}

// The model of the game and the player in one. A single Driver serves all sessions of a soak, so
// whatever must not carry over to the next program run has to be reset in BeginSession.
class Driver {
 public:
  // Without a sampling step in the options, a tenth of the games is used, but at least 1: 250
  // games give a step of 25, 5 games give max(1, 0) = 1.
  Driver(const SoakOptions& options, SoakResult& result, const fs::path& data)
      : options_(options),
        result_(result),
        data_(data),
        random_(options.seed),
        sampleEvery_(options.sampleEvery > 0 ? options.sampleEvery
                                             : std::max(1, options.games / 10)),
        nextSample_(sampleEvery_) {}

  void BeginSession(int games) {
    phase_ = Phase::SoundQuestion;
    sessionTarget_ = games;
    gamesInSession_ = 0;
    inGame_ = false;
    pendingRecord_ = false;
    feedsInGame_ = 0;
  }

  bool Quitting() const { return phase_ == Phase::Quitting; }

  double RandomTimeOfDay() {
    return std::uniform_real_distribution<double>(0, 86400)(random_);
  }

  // Each phase method checks first and adds steps afterwards. When the screen turns out to be a
  // later one already, it hands over within the same call, as Playing does to ResultDialog and
  // AfterWin to NameEntry or Menu; every call must end up with at least one step.
  void Feed() {
    if (++feedsInGame_ > kMaxFeedsPerGame)
      Fail("no game ends after " + std::to_string(kMaxFeedsPerGame) + " steps");
    Script script;
    clockLine_.clear();
    switch (phase_) {
      case Phase::SoundQuestion:
        SoundQuestion(script);
        break;
      case Phase::Title:
        Title(script);
        break;
      case Phase::Menu:
        Menu(script);
        break;
      case Phase::MineCount:
        MineCount(script);
        break;
      case Phase::Playing:
        Playing(script);
        break;
      case Phase::Result:
        ResultDialog(script);
        break;
      case Phase::AfterWin:
        AfterWin(script);
        break;
      case Phase::NameEntry:
        NameEntry(script);
        break;
      case Phase::Page:
        Page(script);
        break;
      case Phase::Quitting:
        Fail("QUIT did not end the program");
    }
    // The clock line goes in front, so that the clock is set before the waits and clicks of the
    // same call.
    const std::string text = clockLine_ + script.Text();
    gameScript_ += text;
    ++result_.moves;
    host::headless::AppendScript(text);
  }

  // The seed repeats a run only together with the same number of games, because RunSoak derives
  // the session lengths from options.games too.
  [[noreturn]] void Fail(const std::string& what) const {
    std::ostringstream text;
    text << "seed " << options_.seed << ", session " << result_.sessions
         << ", game " << result_.games << " (" << gamesInSession_
         << " in the session), " << PhaseName(phase_) << ", " << mineCount
         << " mines, sound " << (soundOn != 0 ? "on" : "off") << ": " << what;
    throw Failure(text.str());
  }

  // The steps of the game in progress, for a failure report.
  std::string RecentSteps() const {
    // The cut goes by characters, so the first line kept may be incomplete.
    return gameScript_.size() <= kKeptScriptChars
               ? gameScript_
               : gameScript_.substr(gameScript_.size() - kKeptScriptChars);
  }

 private:
  bool Chance(double p) {
    return std::uniform_real_distribution<double>(0, 1)(random_) < p;
  }
  int Uniform(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random_);
  }
  template <typename T, std::size_t N>
  const T& PickOf(const T (&items)[N]) {
    return items[Uniform(0, static_cast<int>(N) - 1)];
  }

  void Expect(bool holds, const std::string& what) const {
    if (!holds) Fail(what);
  }

  // A point strictly inside the rectangle at which the mouse wait sees only
  // real changes: x a multiple of 4, y of 8.
  std::pair<int, int> PointIn(const Rect& r) {
    // Integer division finds the grid lines strictly inside. For kTitleOk, left 210 gives 210 / 4
    // + 1 = 53, so x starts at 212, and right 250 gives 249 / 4 = 62, so it ends at 248. A left
    // edge on the grid is skipped: 200 gives 204.
    const int x1 = r.left / 4 + 1, x2 = (r.right - 1) / 4;
    const int y1 = r.top / 8 + 1, y2 = (r.bottom - 1) / 8;
    if (x1 > x2 || y1 > y2) Fail("no grid point inside a button");
    return {4 * Uniform(x1, x2), 8 * Uniform(y1, y2)};
  }
  void Click(Script& script, const Rect& r) {
    auto [x, y] = PointIn(r);
    script.Click(x, y);
  }
  template <std::size_t N>
  void ClickNothing(Script& script, const std::pair<int, int> (&points)[N]) {
    auto [x, y] = PickOf(points);
    if (Chance(0.2))
      script.Move(x, y).Press("right").Release();
    else
      script.Click(x, y);
  }
  // Anywhere, half pixels included: the pointer only moves.
  void Wander(Script& script) {
    // No button is pressed, so the points need not lie on the grid and the phase stays as it is.
    script.Move(Uniform(0, 639) / 2.0, Uniform(0, 199));
  }
  void Think(Script& script) {
    if (Chance(0.3)) script.Wait(Uniform(1, 400) / 20.0);
  }

  void SoundQuestion(Script& script) {
    // An ignored key leaves the phase alone, and the next call answers the question again.
    if (Chance(0.1)) {
      static const char* const kIgnored[] = {"A", "3", "SPACE", "ESC", "F1"};
      script.Key(PickOf(kIgnored));
      return;
    }
    static const char* const kAnswers[] = {"1", "2", "ENTER"};
    const char* answer = PickOf(kAnswers);
    script.Key(answer);
    // Both 1 and ENTER turn the sound on. Title compares soundOn with this once the key has been
    // taken.
    expectedSound_ = std::string(answer) == "2" ? 0 : 1;
    phase_ = Phase::Title;
  }

  void Title(Script& script) {
    Expect(pc::GraphicsModeOn(), "the title page is not in the graphics mode");
    Expect(soundOn == expectedSound_, "the sound answer was not taken");
    if (Chance(0.2)) {
      // This point lies outside kTitleOk, so the title page must stay.
      script.Click(100, 96);
      return;
    }
    Click(script, kTitleOk);
    phase_ = Phase::Menu;
    inGame_ = false;
  }

  void Menu(Script& script) {
    Expect(gameState == (inGame_ ? 0 : 1),
           "gameState " + std::to_string(gameState) + " in the menu");
    Expect(soundOn == expectedSound_, "SOUND did not switch the sound");
    // The file can be checked only now: the click on the name's OK had not yet run when NameEntry
    // appended it.
    if (pendingRecord_) CheckStoredRecord();
    // Sampling waits for a menu without an open game, so that all samples see the program in the
    // same kind of state.
    if (!inGame_ && result_.games >= nextSample_) Sample();

    // The session's last game is played to its end, then the program quits.
    const bool mayStart = gamesInSession_ < sessionTarget_;
    // With the target reached, a game still open is left by QUIT on three menu visits in ten. Such
    // a game counts as neither won, lost nor abandoned.
    if (!mayStart && (!inGame_ || Chance(0.3))) {
      Click(script, kMenuButtons[kQuit]);
      phase_ = Phase::Quitting;
      return;
    }
    const double r = std::uniform_real_distribution<double>(0, 1)(random_);
    const double back = inGame_ ? 0.45 : 0.03;
    // One draw is split into consecutive ranges. Without an open game they end at 0.03 (back to
    // game), 0.48 (new game), 0.53 (help), 0.58 (high scores), 0.66 (sound), 0.71 (dead points)
    // and 0.74 (both buttons). With an open game the first ends at 0.45 and the high scores at
    // 1.00. Once no new game may start, the new-game range goes back to the open one.
    if (r < back || (r < back + 0.45 && !mayStart)) {
      Click(script, kMenuButtons[kBackToGame]);
      // Without a game the button must do nothing: the phase stays Menu, where the next call
      // expects gameState 1 again.
      if (inGame_) {
        phase_ = Phase::Playing;
        lastAction_ = Action::BackToGame;
      }
    } else if (r < back + 0.45) {
      Click(script, kMenuButtons[kNewGame]);
      if (inGame_) ++result_.abandoned;
      inGame_ = false;
      ChooseMineCount();
      phase_ = Phase::MineCount;
    } else if (r < back + 0.50) {
      Click(script, kMenuButtons[kHelp]);
      phase_ = Phase::Page;
    } else if (r < back + 0.55) {
      Click(script, kMenuButtons[kHighScores]);
      phase_ = Phase::Page;
    } else if (r < back + 0.63) {
      Click(script, kMenuButtons[kSound]);
      expectedSound_ = expectedSound_ == 0 ? 1 : 0;
    } else if (r < back + 0.68) {
      ClickNothing(script, kDeadOnMenu);
    } else if (r < back + 0.71) {
      // Pressing both buttons must not count as a click, so the model does not change.
      auto [x, y] = PointIn(kMenuButtons[Uniform(0, 5)]);
      script.Move(x, y).Press("both").Release();
    } else {
      Wander(script);
    }
  }

  void ChooseMineCount() {
    // expectedMines_ follows what the dialog should show, starting from the last count, while
    // targetMines_ is where the presses are heading.
    expectedMines_ = mineCount;
    const double r = std::uniform_real_distribution<double>(0, 1)(random_);
    if (r < 0.4)
      targetMines_ = mineCount;
    else if (r < 0.7)
      targetMines_ = mineCount + 5 * Uniform(-5, 5);
    else if (r < 0.9)
      targetMines_ = 5 * Uniform(1, 60);
    else
      targetMines_ = Chance(0.5) ? 5 : 300;
    // A change of up to 25 can leave the range near its ends: 10 - 25 = -15 becomes 5.
    targetMines_ = std::clamp(targetMines_, 5, 300);
    // At a limit, a few presses more than needed.
    overshoot_ = (targetMines_ == 5 || targetMines_ == 300) ? Uniform(0, 3) : 0;
  }

  void MineCount(Script& script) {
    Expect(gameState == 2, "gameState " + std::to_string(gameState) +
                               " in the mine-count dialog");
    Expect(mineCount == expectedMines_,
           "the dialog holds " + std::to_string(mineCount) + ", not " +
               std::to_string(expectedMines_));
    if (Chance(0.05)) {
      ClickNothing(script, kDeadOnDialog);
    } else if (expectedMines_ != targetMines_ || overshoot_ > 0) {
      bool up = targetMines_ > expectedMines_;
      // The count is at its limit and only extra presses are left. With 300 and an overshoot of 2,
      // the up button is pressed twice more and the clamp below keeps the expected count at 300.
      if (expectedMines_ == targetMines_) {
        up = targetMines_ == 300;
        --overshoot_;
      }
      Click(script, up ? kCountUp : kCountDown);
      expectedMines_ = std::clamp(expectedMines_ + (up ? 5 : -5), 5, 300);
    } else {
      Click(script, kCountOk);
      phase_ = Phase::Playing;
      // The board exists only after the click on OK has run, so StartGame is left to the next
      // call.
      newGame_ = true;
    }
  }

  void StartGame() {
    Expect(gameState == 0, "a new game does not start playing");
    Expect(mineCount == expectedMines_, "the game has another mine count");
    int mines = 0, covered = 0;
    for (int c = 1; c <= 30; ++c)
      for (int r = 1; r <= 18; ++r) {
        mines += mineGrid[c][r];
        covered += viewGrid[c][r] == 9 ? 1 : 0;
      }
    Expect(mines == mineCount, std::to_string(mines) + " mines placed");
    // 30 columns by 18 rows make 540 cells, and 9 in viewGrid marks a covered one.
    Expect(covered == 540, "a new board is not all covered");
    ++result_.games;
    ++gamesInSession_;
    if (soundOn != 0) ++result_.gamesWithSound;
    feedsInGame_ = 0;
    // Feed adds the current steps after this, so the kept script begins with the first move of
    // this game.
    gameScript_.clear();
    lastAction_ = Action::None;
    // A chance of 1.0 stands here twice, so about one game in three aims its left clicks at safe
    // cells alone; 0.0 picks every such cell blindly.
    static const double kSafety[] = {0.0, 0.5, 0.9, 0.98, 1.0, 1.0};
    static const double kFlagging[] = {0.0, 0.05, 0.2};
    safeChance_ = PickOf(kSafety);
    flagChance_ = PickOf(kFlagging);
    menuChance_ = Chance(0.3) ? 0.02 : 0.0;
    // Now and then the game runs into midnight while the player thinks.
    if (Chance(0.02)) {
      std::ostringstream line;
      // Sets the clock to between 86370 and 86399 seconds, 1 to 30 seconds before midnight.
      line << "clock " << 86400 - Uniform(1, 30) << "\n";
      clockLine_ = line.str();
    }
  }

  // The cell itself is counted too, so the result is a true neighbour count only for a cell
  // without a mine, as the callers ensure. For edge cells it reads columns 0 and 31 and rows 0 and
  // 19, which mineGrid must hold as a border.
  int Neighbours(int c, int r) const {
    int n = 0;
    for (int a = c - 1; a <= c + 1; ++a)
      for (int b = r - 1; b <= r + 1; ++b) n += mineGrid[a][b] == 1 ? 1 : 0;
    return n;
  }

  // Every uncovered cell shows its count; no mine is uncovered.
  void CheckBoard() const {
    for (int c = 1; c <= 30; ++c)
      for (int r = 1; r <= 18; ++r) {
        const int view = viewGrid[c][r];
        // Values from 0 to 8 are the counts of uncovered cells. A mine that lost the game must
        // therefore have a value above 8.
        if (view > 8) continue;
        Expect(mineGrid[c][r] == 0, "an uncovered cell holds a mine");
        Expect(view == Neighbours(c, r), "cell " + std::to_string(c) + "," +
                                             std::to_string(r) + " shows " +
                                             std::to_string(view));
      }
  }

  // A safe cell with a value above 9 does not count as left, so a marked one is not seen here.
  bool SafeCellsLeft() const {
    for (int c = 1; c <= 30; ++c)
      for (int r = 1; r <= 18; ++r)
        if (mineGrid[c][r] == 0 && viewGrid[c][r] == 9) return true;
    return false;
  }

  std::pair<int, int> RandomCellWhere(bool (*wanted)(int c, int r)) {
    std::vector<std::pair<int, int>> cells;
    for (int c = 1; c <= 30; ++c)
      for (int r = 1; r <= 18; ++r)
        if (wanted(c, r)) cells.push_back({c, r});
    // With no match a random cell is returned that need not satisfy `wanted`.
    if (cells.empty()) return {Uniform(1, 30), Uniform(1, 18)};
    return cells[static_cast<std::size_t>(
        Uniform(0, static_cast<int>(cells.size()) - 1))];
  }

  void ClickCell(Script& script, int c, int r, bool right) {
    // Cell (c, r) spans ten pixels from 10 * c and 10 * r, enough to hold a multiple of 8 in any
    // position. Cell (1, 1) gives x 12 or 16 and y 16.
    auto [x, y] = PointIn({10 * c - 1, 10 * r - 1, 10 * c + 10, 10 * r + 10});
    script.Move(x, y).Press(right ? "right" : "left").Release();
  }

  void Playing(Script& script) {
    // This test must come first: until StartGame has run, lastAction_ still belongs to the
    // previous game.
    if (newGame_) {
      newGame_ = false;
      StartGame();
    } else if (lastAction_ == Action::MineClick) {
      Expect(gameState == 1, "a click on a mine does not end the game");
      EnterResult(false);
      // The result dialog is already open, so this call has to supply the steps for it.
      return ResultDialog(script);
    } else if (gameState == 1) {
      Expect(
          lastAction_ == Action::SafeClick || lastAction_ == Action::BackToGame,
          "the game ended without a left click");
      Expect(!SafeCellsLeft(), "the game is won with safe cells covered");
      EnterResult(true);
      return ResultDialog(script);
    } else {
      Expect(gameState == 0,
             "gameState " + std::to_string(gameState) + " during a game");
      if (lastAction_ == Action::SafeClick) {
        const int view = viewGrid[lastCell_.first][lastCell_.second];
        // This must hold for a marked cell too, because blind clicks choose their cell without
        // looking at viewGrid.
        Expect(view == Neighbours(lastCell_.first, lastCell_.second),
               "a clicked safe cell shows " + std::to_string(view));
      }
    }

    lastAction_ = Action::None;
    Think(script);
    const double r = std::uniform_real_distribution<double>(0, 1)(random_);
    if (feedsInGame_ > kMaxFeedsPerGame / 2) {
      // A game that goes on and on is ended on a mine.
      lastCell_ =
          RandomCellWhere([](int c, int r) { return mineGrid[c][r] != 0; });
      ClickCell(script, lastCell_.first, lastCell_.second, false);
      lastAction_ = Action::MineClick;
    } else if (r < menuChance_) {
      static const std::pair<int, int> kOffBoard[] = {
          {4, 96}, {312, 96}, {160, 0}, {160, 192}, {0, 0}, {316, 192}};
      auto [x, y] = PickOf(kOffBoard);
      // The board covers x 10 to 309 and y 10 to 189. A left click beside it opens the menu, and
      // the game stays open behind it.
      script.Click(x, y);
      phase_ = Phase::Menu;
      inGame_ = true;
    } else if (r < menuChance_ + flagChance_) {
      lastCell_ =
          RandomCellWhere([](int c, int r) { return viewGrid[c][r] >= 9; });
      ClickCell(script, lastCell_.first, lastCell_.second, true);
    } else if (r < menuChance_ + flagChance_ + 0.02) {
      auto [x, y] = PointIn({9, 9, 310, 190});
      script.Move(x, y).Press("both").Release();
    } else if (r < menuChance_ + flagChance_ + 0.04) {
      // Height 4 is above the board. Unlike a left click, a right click there must not open the
      // menu, so the phase stays Playing.
      script.Move(PickOf(kDeadOnMenu).first, 4).Press("right").Release();
    } else if (r < menuChance_ + flagChance_ + 0.08) {
      Wander(script);
    } else {
      if (Chance(safeChance_)) {
        // When no unmarked safe cell is left in a running game, any cell without a mine is drawn,
        // marked ones included, until the last of them is uncovered.
        lastCell_ = SafeCellsLeft() ? RandomCellWhere([](int c, int r) {
          return mineGrid[c][r] == 0 && viewGrid[c][r] == 9;
        })
                                    : RandomCellWhere([](int c, int r) {
                                        return mineGrid[c][r] == 0;
                                      });
      } else {
        lastCell_ = {Uniform(1, 30), Uniform(1, 18)};
      }
      ClickCell(script, lastCell_.first, lastCell_.second, false);
      // The outcome is read from mineGrid before the click runs, which relies on the game not
      // moving mines when a cell is clicked.
      lastAction_ = mineGrid[lastCell_.first][lastCell_.second] != 0
                        ? Action::MineClick
                        : Action::SafeClick;
    }
  }

  std::string ScoreFile() const {
    // Both spellings are tried, since a host file system may tell them apart.
    for (const char* name : {"morlex.hsc", "MORLEX.HSC"}) {
      std::ifstream in(data_ / name, std::ios::binary);
      if (in) return {std::istreambuf_iterator<char>(in), {}};
    }
    return "";
  }

  // Whether the record for the mine count is beaten, read from the file as
  // the player's data directory holds it.
  bool RecordBeaten() const {
    const std::string bytes = ScoreFile();
    // Record n holds 5 * n mines and starts at (n - 1) * 21: 80 mines give 15 * 21 = 315. The
    // seconds follow 2 bytes of mines and 15 of name, hence the 17 below.
    const std::size_t at = static_cast<std::size_t>(mineCount / 5 - 1) * 21;
    std::uint32_t stored = 0;
    if (bytes.size() >= at + 21)
      for (int i = 0; i < 4; ++i)
        stored |= static_cast<std::uint32_t>(
                      static_cast<std::uint8_t>(bytes[at + 17 + i]))
                  << (8 * i);
    // A stored 0, also assumed for a file that is too short, means no time yet. An equal time is
    // no record, but an unrounded 41.6 beats a stored 42.
    return stored == 0 ||
           static_cast<double>(gameClock) < static_cast<double>(stored);
  }

  void EnterResult(bool won) {
    CheckBoard();
    won_ = won;
    if (won) {
      ++result_.won;
      // Worked out before the name is entered, because the program then replaces the very record
      // that this compares with.
      beatenExpected_ = RecordBeaten();
    } else {
      ++result_.lost;
    }
    phase_ = Phase::Result;
  }

  void ResultDialog(Script& script) {
    Expect(gameState == 1, "the result dialog while a game runs");
    if (Chance(0.15)) {
      ClickNothing(script, kDeadOnResult);
      return;
    }
    Click(script, kResultOk);
    inGame_ = false;
    phase_ = won_ ? Phase::AfterWin : Phase::Menu;
  }

  void AfterWin(Script& script) {
    const std::uint8_t* page = pc::PagePixels(0);
    // Black inside the name field; the menu's QUIT button is grey there.
    const bool asked = page[142 * 320 + 150] == 0 && page[148 * 320 + 200] == 7;
    // The page tells whether the name is being asked for, the score file whether it should be; the
    // two must agree.
    Expect(asked == beatenExpected_,
           asked ? "the name is asked for a time that is not a record"
                 : "a record time does not ask for the name");
    if (asked) {
      typed_.clear();
      nameLength_ = Uniform(0, 18);
      phase_ = Phase::NameEntry;
      NameEntry(script);
    } else {
      phase_ = Phase::Menu;
      Menu(script);
    }
  }

  void NameEntry(Script& script) {
    // A wanted length of 16 to 18 is out of reach, as typed_ stops at 15 while further keys are
    // still pressed. Each press of the backspace key lowers nameLength_ by one, and that is what
    // ends such an entry.
    if (typed_.size() < static_cast<std::size_t>(nameLength_) || Chance(0.05)) {
      const double r = std::uniform_real_distribution<double>(0, 1)(random_);
      if (r < 0.8) {
        const int key = Uniform(0, 25);
        // The letters stand in two rows of 13, 12 pixels apart. Key 17 is column 4 of the second
        // row: x 132 or 136, y 96, letter R.
        const int x = 84 + 12 * (key % 13) + 4 * Uniform(0, 1);
        script.Click(x, key < 13 ? 88 : 96);
        if (typed_.size() < 15) typed_ += static_cast<char>('A' + key);
      } else if (r < 0.88) {
        Click(script, kSpaceKey);
        if (typed_.size() < 15) typed_ += ' ';
      } else if (r < 0.95) {
        Click(script, kBackspaceKey);
        if (!typed_.empty()) typed_.pop_back();
        // Never below zero: the length compares unsigned.
        nameLength_ = std::max(nameLength_ - 1, 0);
      } else {
        ClickNothing(script, kDeadOnNameEntry);
      }
      return;
    }
    Click(script, kNameOk);
    recordName_ = typed_.empty() ? "Nameless Person" : typed_;
    recordName_.resize(15, ' ');
    // Halves go to the even number in the default rounding mode: 42.5 gives 42, 43.5 gives 44. The
    // stored seconds must be rounded the same way.
    recordSeconds_ = static_cast<std::int32_t>(std::nearbyint(gameClock));
    recordMines_ = mineCount;
    pendingRecord_ = true;
    ++result_.namesEntered;
    phase_ = Phase::Menu;
  }

  void CheckStoredRecord() {
    pendingRecord_ = false;
    const std::string bytes = ScoreFile();
    // 60 records of 21 bytes. This must be checked before the reads below, which do not test their
    // index; 300 mines reach up to byte 1259.
    Expect(bytes.size() == 1260, "the high-score file holds " +
                                     std::to_string(bytes.size()) + " bytes");
    const std::size_t at = static_cast<std::size_t>(recordMines_ / 5 - 1) * 21;
    const auto byte = [&](std::size_t i) {
      // Going through uint8_t stops sign extension: where char is signed, the byte 0xC8 would
      // otherwise become 0xFFFFFFC8.
      return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[i]));
    };
    const std::uint32_t mines = byte(at) | byte(at + 1) << 8;
    std::uint32_t seconds = 0;
    for (int i = 0; i < 4; ++i) seconds |= byte(at + 17 + i) << (8 * i);
    Expect(mines == static_cast<std::uint32_t>(recordMines_) &&
               bytes.compare(at + 2, 15, recordName_) == 0 &&
               seconds == static_cast<std::uint32_t>(recordSeconds_),
           "the record for " + std::to_string(recordMines_) +
               " mines is not the one entered (" + recordName_ + ", " +
               std::to_string(recordSeconds_) + " s)");
  }

  void Page(Script& script) {
    if (Chance(0.15)) {
      ClickNothing(script, kDeadOnPage);
      return;
    }
    Click(script, kPageOk);
    phase_ = Phase::Menu;
  }

  // An abandoned game offers no sampling point, so the count may have passed nextSample_ by
  // several steps; the loop moves it beyond the current game.
  void Sample() {
    MemorySample sample{result_.games, support::HeapInUse(),
                        support::ResidentBytes()};
    result_.memory.push_back(sample);
    while (nextSample_ <= result_.games) nextSample_ += sampleEvery_;
    if (options_.report != nullptr)
      *options_.report << "soak: " << sample.games << " games, heap "
                       << Kib(sample.heapBytes) << " in use, resident "
                       << Kib(sample.residentBytes) << std::endl;
  }

  // Both references belong to the caller and must outlive the driver.
  const SoakOptions& options_;
  SoakResult& result_;
  fs::path data_;
  std::mt19937 random_;
  // The order matters: members are initialised as declared, and nextSample_ takes its value from
  // sampleEvery_.
  int sampleEvery_, nextSample_;

  Phase phase_ = Phase::SoundQuestion;
  int sessionTarget_ = 0, gamesInSession_ = 0, feedsInGame_ = 0;
  bool inGame_ = false, newGame_ = false, won_ = false;
  bool beatenExpected_ = false;
  int expectedSound_ = 1;
  int expectedMines_ = 80, targetMines_ = 80, overshoot_ = 0;
  double safeChance_ = 0, flagChance_ = 0, menuChance_ = 0;
  Action lastAction_ = Action::None;
  std::pair<int, int> lastCell_{1, 1};
  std::string typed_;
  int nameLength_ = 0;
  bool pendingRecord_ = false;
  std::string recordName_;
  std::int32_t recordSeconds_ = 0;
  int recordMines_ = 0;
  std::string clockLine_, gameScript_;
};

// One program run, from start-up to QUIT; throws what went wrong.
void RunSession(const Driver& driver) {
  // The one good ending is ProgramEnded after the driver has clicked QUIT. A plain return, a lack
  // of steps and a stall all become a Failure that carries the driver's state.
  try {
    RunMorlex();
    driver.Fail("the program returned");
  } catch (const host::headless::ProgramEnded&) {
    if (!driver.Quitting()) driver.Fail("the program ended by itself");
  } catch (const host::headless::ScriptEnded&) {
    driver.Fail("the driver gave no step");
  } catch (const host::headless::Stalled& stalled) {
    driver.Fail(stalled.what());
  }
}

}  // namespace

SoakResult RunSoak(const SoakOptions& options) {
  const auto start = std::chrono::steady_clock::now();
  SoakResult result;
  // Optional, so that a failure to create the directory is caught below while the directory itself
  // lives until the end of the soak. All sessions share it, so high scores carry over from one
  // program run to the next.
  std::optional<support::TempDirectory> data;
  try {
    data.emplace();
    data->HoldGameData();
  } catch (const std::exception& failure) {
    result.failure = failure.what();
    return result;
  }
  Driver driver(options, result, data->Path());
  // A generator of its own, started differently from the driver's, so that the session lengths do
  // not depend on how many draws the games take.
  std::mt19937 sessions(options.seed ^ 0x5eed5u);
  while (result.games < options.games && result.failure.empty()) {
    ++result.sessions;
    const int left = options.games - result.games;
    // A session gets at most a quarter of all games and never more than are left: with 100 games
    // and 90 played, 1 to 10.
    const int games = std::uniform_int_distribution<int>(
        1, std::min(left, std::max(1, options.games / 4)))(sessions);
    host::headless::Reset(driver.RandomTimeOfDay());
    pc::DescribeProgramFiles({kFontFile, {kHighScoreFile}});
    pc::ResetMachine();
    ResetGlobals();
    // These settings follow the resets above, so that the resets cannot undo them.
    pc::SetDataDirectoryCandidates({data->Path().string()});
    pc::SetWideSearchEnabled(false);
    // A writable data directory, as in the build tree: no overlay.
    pc::SetOverlayDirectory("");
    // Captured samples would pile up in the heap whose growth the soak measures.
    host::headless::SetAudioCapture(false);
    host::headless::SetScriptFeeder([&driver] { driver.Feed(); });
    driver.BeginSession(games);
    try {
      RunSession(driver);
    } catch (const std::exception& failure) {
      // A non-empty failure also ends the loop, so no session follows a failed one.
      result.failure = failure.what();
      result.lastSteps = driver.RecentSteps();
    }
  }
  // The feeder refers to driver, so the host is reset while driver still exists.
  host::headless::Reset();
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  return result;
}

std::int64_t HeapGrowth(const SoakResult& result) {
  if (result.memory.size() < 2) return 0;
  // Both sizes become signed before the subtraction, so a heap that shrank gives a negative number
  // instead of wrapping round.
  return static_cast<std::int64_t>(result.memory.back().heapBytes) -
         static_cast<std::int64_t>(result.memory.front().heapBytes);
}

std::string SoakSummary(const SoakResult& result) {
  std::ostringstream text;
  text << result.games << " games (" << result.won << " won, " << result.lost
       << " lost, " << result.abandoned << " abandoned; "
       << result.gamesWithSound << " with sound; " << result.namesEntered
       << " names entered) in " << result.sessions << " program runs, "
       << result.moves << " moves, " << result.seconds << " s";
  if (!result.memory.empty())
    text << "; heap " << Kib(result.memory.front().heapBytes) << " at game "
         << result.memory.front().games << ", "
         << Kib(result.memory.back().heapBytes) << " at game "
         << result.memory.back().games << "; resident "
         << Kib(result.memory.front().residentBytes) << " -> "
         << Kib(result.memory.back().residentBytes);
  return text.str();
}

}  // namespace support
