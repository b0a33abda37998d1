// SPDX-License-Identifier: GPL-3.0-or-later
// A box or the dialog cannot strand the game: minimised, or left without the keyboard by a click
// on the game window, it comes back in front with the keyboard as soon as the game window is
// activated, and Enter answers it again; shown again as a new window, as on a compositor that
// ignores its activation, it is the same box in the same modal loop, and its answer counts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "forms/qt/modal_return.h"

#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

struct Stranding {
  const char* how;
  bool minimise;  // the desktop minimised the box; else only the keyboard went to the game window
};
constexpr Stranding kStrandings[] = {{"minimised", true}, {"keyboard taken", false}};

class ModalReturnTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ShowActive(main_); }

  // Strands the shown box as the case says, then makes the game window active, as a player who
  // clicks it or picks it in a task list does; the box must come back with the keyboard.
  void StrandAndReturn(QWidget& box, const Stranding& stranding) {
    ASSERT_TRUE(testing::WaitForKeyboard(box));
    if (stranding.minimise) {
      box.showMinimized();
      ASSERT_TRUE(QTest::qWaitFor([&] { return box.isMinimized(); }, 1000));
    }
    main_.Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box.isMinimized() && box.isActiveWindow(); }, 2000))
        << "the box did not come back: minimised " << box.isMinimized() << ", active "
        << box.isActiveWindow();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  }

  QtRuntime runtime_;
  std::unique_ptr<Form> main_form_ = runtime_.CreateForm(testing::MainLayout(), nullptr);
  QtForm& main_ = testing::AsQt(*main_form_);
};

TEST_F(ModalReturnTest, DialogComesBackWhenTheGameWindowIsActivated) {
  auto dialog_form = runtime_.CreateForm(testing::DialogLayout(), &main_);
  QtForm& dialog = testing::AsQt(*dialog_form);
  int ok_clicks = 0;
  dialog.GetButton("cmdOK").OnClick([&] {
    ++ok_clicks;
    dialog.Hide();
  });
  for (const Stranding& stranding : kStrandings) {
    SCOPED_TRACE(stranding.how);
    ok_clicks = 0;
    testing::OnNextModal<QDialog>([&](QDialog& shown) {
      StrandAndReturn(shown, stranding);
      if (dialog.Visible()) dialog.Hide();
    });
    dialog.ShowModal();
    EXPECT_EQ(ok_clicks, 1) << "Enter did not reach the dialog";
  }
}

TEST_F(ModalReturnTest, YesNoBoxComesBackWhenTheGameWindowIsActivated) {
  for (const Stranding& stranding : kStrandings) {
    SCOPED_TRACE(stranding.how);
    testing::OnNextModal<QMessageBox>([&](QMessageBox& box) {
      StrandAndReturn(box, stranding);
      if (box.isVisible()) box.button(QMessageBox::No)->click();
    });
    EXPECT_EQ(runtime_.AskYesNo(main_, "Stop current game ?", "New Game"), Answer::Yes)
        << "Enter did not reach the box";
  }
}

// Counts the times a widget is shown.
class ShowCount final : public QObject {
 public:
  explicit ShowCount(QWidget& widget) { widget.installEventFilter(this); }
  int shown = 0;

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Show) ++shown;
    return false;
  }
};

TEST_F(ModalReturnTest, BoxShownAgainKeepsItsLoopAndItsAnswerUnlessTheProgramEnds) {
  for (const bool ending : {false, true}) {
    SCOPED_TRACE(ending ? "the program ending" : "the program going on");
    QMessageBox box(QMessageBox::Question, QStringLiteral("New Game"),
                    QStringLiteral("Stop current game ?"), QMessageBox::Yes | QMessageBox::No,
                    main_.Window());
    box.setDefaultButton(QMessageBox::Yes);
    const ShowCount shows(box);
    ModalReturn returns(&box, main_.Window(), 0);
    bool came_back = false;
    testing::OnNextModal<QMessageBox>([&](QMessageBox& shown) {
      ASSERT_TRUE(testing::WaitForKeyboard(shown));
      main_.Window()->activateWindow();
      // A box left up or never shown again is answered No: the test fails rather than hangs.
      QTimer::singleShot(3000, &box, [&box] {
        if (box.isVisible()) box.button(QMessageBox::No)->click();
      });
      if (ending) return;  // the box is taken down, and the loop must not show it again
      // Once the loop has taken it down and shown it again, with the keyboard.
      testing::OnNextModalWidget([&](QWidget& again) {
        if (&again != &box || shows.shown < 2 || !again.isActiveWindow()) return false;
        came_back = true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return true;
      });
    });
    const int answer = returns.Exec([ending] { return ending; });
    if (ending) {
      EXPECT_EQ(shows.shown, 1) << "shown again while the program ends";
      EXPECT_FALSE(box.isVisible());
    } else {
      EXPECT_TRUE(came_back) << "not shown again with the keyboard: shown " << shows.shown
                             << " times";
      EXPECT_EQ(answer, QMessageBox::Yes) << "the answer given after the return was lost";
    }
  }
}

}  // namespace
}  // namespace forms::qt
