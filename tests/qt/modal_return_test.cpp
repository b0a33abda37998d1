// SPDX-License-Identifier: GPL-3.0-or-later
// A box or the dialog cannot strand the game: minimised, or left without the keyboard by a click
// on the game window, it comes back in front with the keyboard as soon as the game window is
// activated, and Enter answers it again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>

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

}  // namespace
}  // namespace forms::qt
