// SPDX-License-Identifier: GPL-3.0-or-later
// A close request to the game window ends the program in every state; an open box or dialog is
// left without an answer, and nothing of the game runs afterwards.
#include <algorithm>
#include <string>
#include <vector>

#include "forms/headless/headless_runtime.h"
#include "ui/frm_main.h"
#include "ui_test_support.h"

namespace ui::testing {
namespace {

using forms::Answer;

enum class State { Demo, Running, OnBreak };
// Where the request arrives: between events, or inside whatever the command opened.
enum class Inside { Nothing, NewGameBox, StopGameBox, GameOverBox, InfoDialog, RowFlash };

struct CloseCase {
  const char* name;
  State from;
  Inside inside;
};

const std::vector<CloseCase> kCloseCases = {
    {"InDemo", State::Demo, Inside::Nothing},
    {"WhileRunning", State::Running, Inside::Nothing},
    {"OnBreak", State::OnBreak, Inside::Nothing},
    {"InsideNewGameBox", State::Running, Inside::NewGameBox},
    {"InsideStopGameBoxOnBreak", State::OnBreak, Inside::StopGameBox},
    {"InsideGameOverBox", State::Running, Inside::GameOverBox},
    {"InsideInfoDialogOverDemo", State::Demo, Inside::InfoDialog},
    {"InsideInfoDialogOverGame", State::Running, Inside::InfoDialog},
    {"DuringRowFlash", State::Running, Inside::RowFlash},
};

constexpr int kMarkerRows = 12;  // only a new game resets it

class CloseTable : public WindowFixture, public ::testing::WithParamInterface<CloseCase> {
 protected:
  void Enter(State state) {
    if (state == State::Demo) return;
    frm.mnuNew_Click();
    runtime.AdvanceMs(700 * 3);
    setup.Rows() = kMarkerRows;
    if (state == State::OnBreak) frm.mnuBreak_Click();
  }

  void RequestClose() { Form().RequestClose(); }

  // Opens what the case closes from and sends the request from inside it. A Yes is queued for
  // every box: had the box taken it, a new game would start or the demo would return.
  // The commands come through their menu entries, where the run time calls into the game.
  void CloseFrom(Inside inside) {
    runtime.OnBox([this] { RequestClose(); });
    runtime.OnModal([this](HeadlessForm&) { RequestClose(); });
    switch (inside) {
      case Inside::Nothing:
        RequestClose();
        break;
      case Inside::NewGameBox:
        runtime.QueueAnswer(Answer::Yes);
        Form().GetMenuEntry("mnuNew").Click();
        break;
      case Inside::StopGameBox:
        runtime.QueueAnswer(Answer::Yes);
        Form().GetMenuEntry("mnuStop").Click();
        break;
      case Inside::GameOverBox:
        runtime.QueueAnswer(Answer::Yes);
        for (int x = 1; x <= rules::kColumns - 1; ++x)
          for (int y = 1; y <= 3; ++y) setup.Board()(x, y) = rules::BoardCell{true, 1};
        setup.Falling() = false;
        runtime.AdvanceMs(frm.Timer1().Interval());
        break;
      case Inside::InfoDialog:
        Form().GetMenuEntry("mnuAbout").Click();
        break;
      case Inside::RowFlash:
        // A full bottom row, and the piece at the top locks at the next tick: the first
        // refresh of the flash brings the request.
        for (int x = 1; x <= rules::kColumns; ++x)
          setup.Board()(x, rules::kRows) = rules::BoardCell{true, 1};
        setup.Falling() = false;
        Form().GetPicture("Picture1").OnRefresh([this](const forms::Pixels&) { RequestClose(); });
        runtime.AdvanceMs(frm.Timer1().Interval());
        break;
    }
  }

  int Count(const std::string& entry) {
    return static_cast<int>(std::count(runtime.Log().begin(), runtime.Log().end(), entry));
  }
};

TEST_P(CloseTable, EndsTheProgramAndNothingOfTheGameRunsAfter) {
  const CloseCase& c = GetParam();
  Enter(c.from);
  CloseFrom(c.inside);

  ASSERT_TRUE(runtime.Ended());
  EXPECT_TRUE(Form().Closed());
  EXPECT_FALSE(runtime.ModalOpen());
  EXPECT_FALSE(runtime.FormNamed("frmMain").Visible());
  if (c.inside == Inside::InfoDialog) {
    EXPECT_FALSE(runtime.FormNamed("frmInfo").Visible());
  }

  // A box left by the close keeps its queued Yes: no new game, no return to the demo.
  const bool in_box = c.inside == Inside::NewGameBox || c.inside == Inside::StopGameBox ||
                      c.inside == Inside::GameOverBox;
  EXPECT_EQ(runtime.AnswersLeft(), in_box ? 1u : 0u);
  EXPECT_EQ(runtime.Boxes().size(), in_box ? 1u : 0u);
  if (c.from != State::Demo) {
    EXPECT_EQ(frm.Game().Rows(), c.inside == Inside::RowFlash ? kMarkerRows + 1 : kMarkerRows);
  }
  if (c.inside != Inside::Nothing && c.inside != Inside::RowFlash) {
    // The handler that opened the box stopped there: it did not resume the game or the demo.
    EXPECT_FALSE(Timer1On());
    EXPECT_FALSE(Timer2On());
  }
  if (c.inside == Inside::RowFlash) {
    // The flash ran to its end inside the tick that had begun it.
    EXPECT_EQ(Count("Sleep " + std::to_string(rules::kFlashPauseMs)), 3);
    EXPECT_FALSE(frm.Game().Board()(1, rules::kRows).Filled &&
                 frm.Game().Board()(rules::kColumns, rules::kRows).Filled);
  }

  // From here on the game is frozen: time, keys, shortcuts and clicks reach nothing.
  const rules::Piece piece = frm.Game().Piece();
  const int rows = frm.Game().Rows();
  const bool running = frm.Game().Running();
  const forms::Pixels pixels = Form().GetPicture("Picture1").Buffer();
  const int draws = runtime.Rng().RndCount();
  const auto log_size = runtime.Log().size();
  const std::int64_t now = runtime.NowMs();
  runtime.AdvanceMs(5000);
  EXPECT_FALSE(runtime.FireNextTimer());
  Form().PressKey(forms::kKeyLeft);
  Form().PressKey(forms::kKeyUp);
  EXPECT_FALSE(Form().PressShortcut("Ctrl+N"));
  Form().GetMenuEntry("mnuNew").Click();
  Form().GetMenuEntry("mnuAbout").Click();
  EXPECT_EQ(runtime.NowMs(), now);
  EXPECT_EQ(frm.Game().Rows(), rows);
  EXPECT_EQ(frm.Game().Piece(), piece);
  EXPECT_EQ(frm.Game().Running(), running);
  EXPECT_TRUE(Form().GetPicture("Picture1").Buffer() == pixels);
  EXPECT_EQ(runtime.Rng().RndCount(), draws);
  EXPECT_EQ(runtime.Log().size(), log_size);
}

INSTANTIATE_TEST_SUITE_P(Close, CloseTable, ::testing::ValuesIn(kCloseCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

using CloseRequest = WindowFixture;

// The dialog has no close box; only the game window's request ends the program.
TEST_F(CloseRequest, CloseRequestToTheInfoDialogIsIgnored) {
  runtime.OnModal([&](HeadlessForm& dialog) {
    dialog.RequestClose();
    EXPECT_FALSE(runtime.Ended());
    EXPECT_TRUE(dialog.Visible());
    dialog.GetButton("cmdOK").Click();
  });
  frm.mnuAbout_Click();
  EXPECT_FALSE(runtime.Ended());
  EXPECT_TRUE(Timer2On());
}

TEST_F(CloseRequest, QuitEndsTheProgramLikeTheCloseBox) {
  frm.mnuNew_Click();
  Form().GetMenuEntry("mnuQuit").Click();
  EXPECT_TRUE(runtime.Ended());
  EXPECT_FALSE(runtime.FireNextTimer());
}

}  // namespace
}  // namespace ui::testing
