// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the program on the headless run time, below the game: what a close request stops.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "forms/headless/headless_runtime.h"

namespace forms::headless {
namespace {

FormLayout Named(const std::string& name) {
  FormLayout layout;
  layout.name = name;
  layout.buttons.push_back(ButtonLayout{.name = "cmdOK"});
  return layout;
}

class HeadlessCloseTest : public ::testing::Test {
 protected:
  HeadlessRuntime runtime;
  std::unique_ptr<Form> main_form = runtime.CreateForm(Named("main"), nullptr);
  std::unique_ptr<Form> dialog = runtime.CreateForm(Named("dialog"), main_form.get());
  HeadlessForm& Main() { return runtime.FormNamed("main"); }
  std::vector<std::string> fired;
};

// Two timers due at the same moment: the first one's handler ends the program, and the second
// must not run after it.
TEST_F(HeadlessCloseTest, RequestFromATimerHandlerStopsTheTimersStillDue) {
  auto first = runtime.CreateTimer(20);
  auto second = runtime.CreateTimer(20);
  first->OnTimer([&] {
    fired.push_back("first");
    Main().RequestClose();
  });
  second->OnTimer([&] { fired.push_back("second"); });
  first->SetEnabled(true);
  second->SetEnabled(true);
  runtime.AdvanceMs(100);
  EXPECT_EQ(fired, std::vector<std::string>{"first"});
  EXPECT_TRUE(runtime.Ended());
  EXPECT_EQ(runtime.NowMs(), 20);
  EXPECT_FALSE(runtime.FireNextTimer());
  EXPECT_EQ(runtime.NowMs(), 20);
}

// The box and the dialog are left by an exception that the timer's boundary catches, so the
// rest of the handler never runs and nothing escapes into the caller.
TEST_F(HeadlessCloseTest, BoxAndDialogAreLeftWithoutTheirAnswerAtTheHandlerBoundary) {
  runtime.QueueAnswer(Answer::Yes);
  runtime.OnBox([&] { Main().RequestClose(); });
  auto timer = runtime.CreateTimer(20);
  timer->OnTimer([&] {
    fired.push_back("asks");
    runtime.AskYesNo(Main(), "Stop current game ?", "Stop Game");
    fired.push_back("answered");
  });
  timer->SetEnabled(true);
  EXPECT_NO_THROW(runtime.AdvanceMs(20));
  EXPECT_EQ(fired, std::vector<std::string>{"asks"});
  EXPECT_EQ(runtime.AnswersLeft(), 1u);
  // Once ended, neither opens at all.
  EXPECT_THROW(runtime.AskYesNo(Main(), "?", "New Game"), ProgramEnding);
  EXPECT_THROW(dialog->ShowModal(), ProgramEnding);
  EXPECT_FALSE(dialog->Visible());
}

TEST_F(HeadlessCloseTest, ModalDialogIsHiddenWhenTheProgramEndsInsideIt) {
  bool clicked = false;
  dialog->GetButton("cmdOK").OnClick([&] { clicked = true; });
  runtime.OnModal([&](HeadlessForm& form) {
    Main().RequestClose();
    form.GetButton("cmdOK").Click();  // too late: the program has ended
  });
  EXPECT_THROW(dialog->ShowModal(), ProgramEnding);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_FALSE(clicked);
  EXPECT_TRUE(runtime.Ended());
}

}  // namespace
}  // namespace forms::headless
