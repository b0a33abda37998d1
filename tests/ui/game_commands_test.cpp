// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <vector>

#include "forms/headless/headless_runtime.h"
#include "ui/frm_main.h"
#include "ui_test_support.h"

namespace ui::testing {
namespace {

using forms::Answer;

// OnBreak is still a running game, only paused; Demo means that no game runs.
enum class State { Demo, Running, OnBreak };
enum class Command { New, Break, Stop, About };

// One row of the table: the state to start from, the command given there, and what must hold
// afterwards. A null title means that no box may open, and such a row queues no answer.
struct CommandCase {
  // GoogleTest appends this to the test's name, so it must be unique and made of letters and
  // digits only.
  const char* name;
  State from;
  Command command;
  std::optional<Answer> answer;  // the message box's answer, if it asks
  const char* title;             // the box's title, if it asks
  State to;
  bool new_game;  // the board and counters were reset
};

// No command given on break leaves the game paused: even a No to the box, or closing the About
// dialog, resumes it. Break and Stop have no row from the demo, where their menu entries are
// disabled.
const std::vector<CommandCase> kCommandCases = {
    {"NewFromDemoStartsAtOnce", State::Demo, Command::New, {}, nullptr, State::Running, true},
    {"NewWhileRunningYesRestarts", State::Running, Command::New, Answer::Yes, "New Game",
     State::Running, true},
    {"NewWhileRunningNoGoesOn", State::Running, Command::New, Answer::No, "New Game",
     State::Running, false},
    {"NewOnBreakYesRestarts", State::OnBreak, Command::New, Answer::Yes, "New Game", State::Running,
     true},
    {"NewOnBreakNoResumes", State::OnBreak, Command::New, Answer::No, "New Game", State::Running,
     false},
    {"BreakPauses", State::Running, Command::Break, {}, nullptr, State::OnBreak, false},
    {"BreakOnBreakResumes", State::OnBreak, Command::Break, {}, nullptr, State::Running, false},
    {"StopWhileRunningYesShowsDemo", State::Running, Command::Stop, Answer::Yes, "Stop Game",
     State::Demo, false},
    {"StopWhileRunningNoGoesOn", State::Running, Command::Stop, Answer::No, "Stop Game",
     State::Running, false},
    {"StopOnBreakNoResumes", State::OnBreak, Command::Stop, Answer::No, "Stop Game", State::Running,
     false},
    {"StopOnBreakYesShowsDemo", State::OnBreak, Command::Stop, Answer::Yes, "Stop Game",
     State::Demo, false},
    {"AboutInDemoRestartsDemo", State::Demo, Command::About, {}, nullptr, State::Demo, false},
    {"AboutWhileRunningGoesOn", State::Running, Command::About, {}, nullptr, State::Running, false},
    {"AboutOnBreakResumes", State::OnBreak, Command::About, {}, nullptr, State::Running, false},
};

class CommandTable : public WindowFixture, public ::testing::WithParamInterface<CommandCase> {
 protected:
  // Expects the window as SetUp leaves it, in the demo, so New starts at once and no box needs an
  // answer. The 2100 ms are three ticks: the first places the piece, the other two move it down a
  // row each.
  void Enter(State state) {
    if (state == State::Demo) return;
    frm.mnuNew_Click();
    runtime.AdvanceMs(700 * 3);  // a piece is on the board and has fallen a little
    if (state == State::OnBreak) frm.mnuBreak_Click();
    ExpectInvariants();
  }

  void Run(Command command) {
    switch (command) {
      case Command::New:
        frm.mnuNew_Click();
        break;
      case Command::Break:
        frm.mnuBreak_Click();
        break;
      case Command::Stop:
        frm.mnuStop_Click();
        break;
      case Command::About:
        frm.mnuAbout_Click();
        break;
    }
  }

  // Running is asked first because it stays true on break; Paused only tells the two states of a
  // running game apart.
  State Now() {
    if (!frm.Game().Running()) return State::Demo;
    return frm.Game().Paused() ? State::OnBreak : State::Running;
  }
};

TEST_P(CommandTable, MovesBetweenStatesKeepingTheInvariants) {
  const CommandCase& c = GetParam();
  Enter(c.from);
  setup.Rows() = 12;  // a marker that only a new game resets

  // Whatever opens, a box or the dialog, no timer may run behind it.
  int modal_checks = 0;
  // Counts its calls, because the checks inside would also pass if no box or dialog ever opened.
  // The count is compared once the command has returned.
  auto timers_off = [&] {
    EXPECT_FALSE(Timer1On());
    EXPECT_FALSE(Timer2On());
    ++modal_checks;
  };
  runtime.OnBox(timers_off);
  runtime.OnModal([&](HeadlessForm& dialog) {
    timers_off();
    dialog.GetButton("cmdOK").Click();
  });
  // The answer must be waiting before the command runs, since the box opens and is answered inside
  // the handler. That none is left afterwards shows that the box took it.
  if (c.answer) runtime.QueueAnswer(*c.answer);

  Run(c.command);

  EXPECT_EQ(Now(), c.to);
  ExpectInvariants();
  EXPECT_EQ(runtime.AnswersLeft(), 0u);
  if (c.title != nullptr) {
    // Asserted, not just expected, because the next lines index the first box. The prompt is the
    // same for New and Stop; only the title tells them apart.
    ASSERT_EQ(runtime.Boxes().size(), 1u);
    EXPECT_EQ(runtime.Boxes()[0].prompt, "Stop current game ?");
    EXPECT_EQ(runtime.Boxes()[0].title, c.title);
  } else {
    EXPECT_TRUE(runtime.Boxes().empty());
  }
  EXPECT_EQ(modal_checks, (c.title != nullptr || c.command == Command::About) ? 1 : 0);
  // A new game takes the marker from 12 back to 0. In the other rows it stays 12, even after a Yes
  // to Stop: the demo returns but the count is kept.
  if (c.new_game) {
    EXPECT_EQ(frm.Game().Rows(), 0);
    EXPECT_EQ(Caption("lblScore"), "0");
    EXPECT_EQ(Caption("lblLevel"), "1");
    EXPECT_EQ(frm.Timer1().Interval(), 700);
    // No time has passed since New, so the board still waits for the tick that places the first
    // piece.
    EXPECT_TRUE(frm.Game().FirstPiece());
  } else {
    EXPECT_EQ(frm.Game().Rows(), 12);
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTable, ::testing::ValuesIn(kCommandCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

using StartUp = WindowFixture;

TEST_F(StartUp, OpensInDemoWithBreakAndStopGreyed) {
  EXPECT_EQ(Caption("lblDemo"), kDemoCaption);
  EXPECT_EQ(Caption("lblScore"), "0");
  EXPECT_EQ(Caption("lblLevel"), "1");
  EXPECT_TRUE(Entry("mnuNew").Enabled());
  EXPECT_TRUE(Entry("mnuAbout").Enabled());
  EXPECT_EQ(Form().GetPicture("Picture1").OuterWidth(), 85);
  EXPECT_EQ(Form().GetPicture("Picture1").OuterHeight(), 160);
  ExpectInvariants();
  // Ctrl+B and Ctrl+S do nothing while their entries are disabled; Ctrl+N starts a game.
  EXPECT_TRUE(Form().PressShortcut("Ctrl+B"));
  // PressShortcut returns true for a disabled entry too, so its result does not tell whether the
  // command ran. The game state and the empty list of boxes do.
  EXPECT_TRUE(Form().PressShortcut("Ctrl+S"));
  EXPECT_FALSE(frm.Game().Running());
  EXPECT_TRUE(runtime.Boxes().empty());
  EXPECT_TRUE(Form().PressShortcut("Ctrl+N"));
  EXPECT_TRUE(frm.Game().Running());
  ExpectInvariants();
}

TEST_F(StartUp, PaletteTakesTheBackgroundOfThePlayfield) {
  const forms::ColorRef back = Form().GetPicture("Picture1").BackColor();
  EXPECT_EQ(frm.Colors().Colors(0, drawing::kFill), back);
  EXPECT_EQ(frm.Colors().Colors(0, drawing::kBorder), back);
  EXPECT_EQ(frm.Colors().Colors(2, drawing::kFill), forms::RGB(255, 0, 0));
}

TEST_F(StartUp, QuitClosesTheWindow) {
  Form().GetMenuEntry("mnuQuit").Click();
  EXPECT_TRUE(Form().Closed());
}

// These tests end a game at its first tick: with the spawn rows blocked after New, the first piece
// finds no room. The answer has to be queued before time advances, because the box opens inside
// that tick.
class GameOverTest : public WindowFixture {
 protected:
  // A board on which no piece can spawn: rows 1 to 3 taken in every spawn column, and column 15
  // left free so that no row is full.
  void BlockTheSpawnRows() {
    for (int x = 1; x <= 14; ++x)
      for (int y = 1; y <= 3; ++y) setup.Board()(x, y) = rules::BoardCell{true, 1};
  }
};

TEST_F(GameOverTest, ReportsRowsAndLevelInSixLines) {
  frm.mnuNew_Click();
  setup.Rows() = 12;
  setup.Level() = 3;
  BlockTheSpawnRows();
  runtime.QueueAnswer(forms::Answer::No);
  runtime.AdvanceMs(700);
  ASSERT_EQ(runtime.Boxes().size(), 1u);
  EXPECT_EQ(runtime.Boxes()[0].title, "Game Over");
  EXPECT_EQ(runtime.Boxes()[0].prompt,
            "Game Over !\r\n\r\nYou got 12 Points\r\nand you went right up to level 3 !\r\n\r\n"
            "Would you like to play again ?");
}

TEST_F(GameOverTest, NoReturnsToTheDemoKeepingTheLastNumbers) {
  frm.mnuNew_Click();
  BlockTheSpawnRows();
  // Checked while the box is open: the game has already ended, but the demo has not started, so
  // neither timer runs until the answer is given.
  runtime.OnBox([&] {
    EXPECT_FALSE(frm.Game().Running());
    EXPECT_FALSE(Timer1On());
    EXPECT_FALSE(Timer2On());
  });
  runtime.QueueAnswer(forms::Answer::No);
  runtime.AdvanceMs(700);
  EXPECT_EQ(runtime.Boxes().size(), 1u);
  EXPECT_NE(
      runtime.Boxes()[0].prompt.find("You got 0 Points\r\nand you went right up to level 1 !"),
      std::string::npos);
  EXPECT_FALSE(frm.Game().Running());
  EXPECT_EQ(Caption("lblDemo"), kDemoCaption);
  EXPECT_EQ(Caption("lblScore"), "0");
  ExpectInvariants();
  // Only the demo runs now; the game never ticks again.
  runtime.AdvanceMs(5000);
  EXPECT_EQ(runtime.Boxes().size(), 1u);
}

TEST_F(GameOverTest, YesStartsTheNextGameFromInsideTheEndingTick) {
  frm.mnuNew_Click();
  setup.Rows() = 49;
  setup.AddRow();  // 50 rows: 1 ms ticks
  BlockTheSpawnRows();
  runtime.QueueAnswer(forms::Answer::Yes);
  // The 1 ms interval does not shorten the wait already begun, so the ending tick comes at 700 ms,
  // at the very end of this advance. The next game's first interval is counted from there, which
  // the 699 and 1 ms steps below rely on.
  runtime.AdvanceMs(700);
  ASSERT_EQ(runtime.Boxes().size(), 1u);
  EXPECT_TRUE(frm.Game().Running());
  EXPECT_TRUE(frm.Game().FirstPiece());
  EXPECT_EQ(frm.Game().Rows(), 0);
  // Must be back at the starting value: with the old game's 1 ms the new piece would appear within
  // a frame.
  EXPECT_EQ(frm.Timer1().Interval(), 700);
  for (int x = 1; x <= rules::kColumns; ++x)
    for (int y = 1; y <= rules::kRows; ++y) ASSERT_FALSE(frm.Game().Board()(x, y).Filled);
  ExpectInvariants();
  // The first piece of the new game comes one full interval later, with its top in row 2.
  runtime.AdvanceMs(699);
  EXPECT_TRUE(frm.Game().FirstPiece());
  runtime.AdvanceMs(1);
  EXPECT_FALSE(frm.Game().FirstPiece());
  int top = rules::kRows;
  // The smallest Y of the piece's cells is its top, as rows count downwards; cells are numbered
  // from 1. Starting at the bottom row lets any cell lower the value.
  for (int i = 1; i <= rules::kPieceCells; ++i) top = std::min<int>(top, frm.Game().Piece()(i).Y);
  EXPECT_EQ(top, 2);
}

// The rules report plain numbers; the window shows them as decimal text and sets Timer1.
TEST_F(StartUp, ShowsTheCountsAndSetsTheFallIntervalAsTheRulesReportThem) {
  frm.mnuNew_Click();
  // AddRow makes the count 10, and that tenth row changes both level and interval. Setting the
  // count by hand only prepares the step; the checks follow the AddRow.
  setup.Rows() = 9;
  setup.AddRow();
  EXPECT_EQ(Caption("lblScore"), "10");
  EXPECT_EQ(Caption("lblLevel"), "3");
  EXPECT_EQ(frm.Timer1().Interval(), 699);
  setup.Rows() = 48;
  setup.AddRow();
  EXPECT_EQ(Caption("lblScore"), "49");
  EXPECT_EQ(Caption("lblLevel"), "3") << "only a tenth row changes the level";
  EXPECT_EQ(frm.Timer1().Interval(), 699);
  // From 49 to 50, again a tenth row: the level jumps from 3 to 11 because the rows between were
  // skipped by hand.
  setup.AddRow();
  EXPECT_EQ(Caption("lblLevel"), "11");
  EXPECT_EQ(frm.Timer1().Interval(), 1);
}

TEST_F(StartUp, ArrowKeysReachTheGameThroughTheWindow) {
  // A copy, so that the piece after the key press can be compared with the one before it.
  const rules::Piece idle = frm.Game().Piece();
  Form().PressKey(forms::kKeyLeft);
  EXPECT_EQ(frm.Game().Piece(), idle);  // no game runs: nothing happens

  frm.mnuNew_Click();
  // Scripted after New, when the demo has stopped: its steps draw from the same generator and
  // would use up the numbers meant for the piece.
  runtime.Rng().Script({0.5f, 0.5f});  // type 4 at base column 7
  runtime.AdvanceMs(700);
  ASSERT_EQ(frm.Game().PieceType(), 4);
  const int column = frm.Game().Piece()(1).X;
  // Shift and Ctrl are held down to show that they do not keep an arrow key from moving the piece,
  // by exactly one column.
  Form().PressKey(forms::kKeyLeft, forms::kShiftMask | forms::kCtrlMask);
  EXPECT_EQ(frm.Game().Piece()(1).X, column - 1);
}

}  // namespace
}  // namespace ui::testing
