// SPDX-License-Identifier: GPL-3.0-or-later
// The Yes/No box: question icon, Yes and No with Yes the default, title and prompt as given.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

// One way to answer the box. The answer function runs while AskYesNo is still waiting, so it must
// close the box or the call does not return.
struct AnswerCase {
  const char* how;
  std::function<void(QMessageBox&)> answer;
  Answer expected;
};

TEST(AskYesNo, ShowsAQuestionOnTheOwnerAndReturnsThePlayersAnswer) {
  QtRuntime runtime;
  auto form = runtime.CreateForm(testing::MainLayout(), nullptr);
  QtForm& main = testing::AsQt(*form);
  testing::ShowActive(main);

  const AnswerCase cases[] = {
      {"Yes clicked", [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, Answer::Yes},
      {"No clicked", [](QMessageBox& box) { box.button(QMessageBox::No)->click(); }, Answer::No},
      {"Enter pressed", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); },
       Answer::Yes},
  };
  for (const AnswerCase& c : cases) {
    bool seen = false;
    // Set up before AskYesNo, which blocks until the box is answered; each case needs its own
    // script.
    testing::OnNextModal<QMessageBox>([&](QMessageBox& box) {
      seen = true;
      EXPECT_EQ(box.icon(), QMessageBox::Question);
      EXPECT_EQ(box.standardButtons(), QMessageBox::Yes | QMessageBox::No);
      // The Enter case relies on this: Return sent to the box itself presses the default button,
      // hence Answer::Yes.
      EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Yes));
      EXPECT_EQ(box.windowTitle(), "Game over");
      // The prompt goes in with CR LF line ends and must show with plain LF.
      EXPECT_EQ(box.text(), "You have 3 points.\nLevel 1.\n\nAgain?");
      EXPECT_EQ(box.parentWidget(), main.Window());
      c.answer(box);
    });
    EXPECT_EQ(runtime.AskYesNo(main, "You have 3 points.\r\nLevel 1.\r\n\r\nAgain?", "Game over"),
              c.expected)
        << c.how;
    // Without this, a script that did not run would skip its checks silently.
    EXPECT_TRUE(seen) << c.how;
  }
}

}  // namespace
}  // namespace forms::qt
