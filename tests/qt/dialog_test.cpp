// SPDX-License-Identifier: GPL-3.0-or-later
// The modal dialog: Enter and a close request press its default button, Escape does nothing,
// ShowModal returns once it is hidden, and it opens again centred on its owner.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>

#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ShowActive(main_);
    dialog_.GetButton("cmdOK").OnClick([this] {
      ++ok_clicks_;
      dialog_.Hide();
    });
  }

  // Runs the script inside ShowModal; a dialog the script left open is hidden and reported.
  void ShowModalWith(std::function<void(QDialog&)> script) {
    testing::OnNextModal<QDialog>([this, script](QDialog& shown) {
      EXPECT_EQ(&shown, dialog_.Window());
      script(shown);
      if (dialog_.Visible()) {
        ADD_FAILURE() << "the dialog stayed open";
        dialog_.Hide();
      }
    });
    dialog_.ShowModal();
  }

  QtRuntime runtime_;
  std::unique_ptr<Form> main_form_ = runtime_.CreateForm(testing::MainLayout(), nullptr);
  QtForm& main_ = testing::AsQt(*main_form_);
  std::unique_ptr<Form> dialog_form_ = runtime_.CreateForm(testing::DialogLayout(), &main_);
  QtForm& dialog_ = testing::AsQt(*dialog_form_);
  int ok_clicks_ = 0;
};

TEST_F(DialogTest, EscapeDoesNothingWhileEnterAndACloseRequestPressOk) {
  struct Dismissal {
    const char* how;
    std::function<void(QDialog&)> dismiss;
  };
  const Dismissal dismissals[] = {
      {"Enter", [](QDialog& shown) { QTest::keyClick(shown.windowHandle(), Qt::Key_Return); }},
      // What a close button the desktop draws sends, through the platform window.
      {"close request", [](QDialog& shown) { shown.windowHandle()->close(); }},
  };
  for (const Dismissal& dismissal : dismissals) {
    SCOPED_TRACE(dismissal.how);
    ok_clicks_ = 0;
    ShowModalWith([&](QDialog& shown) {
      EXPECT_TRUE(shown.isModal());
      // Opened again, the offscreen platform does not make the dialog active: the focus is
      // checked on the first showing only.
      if (&dismissal == &dismissals[0]) {
        EXPECT_EQ(QApplication::focusWidget(), dialog_.GetButton("cmdOK").Widget());
      }
      QTest::keyClick(shown.windowHandle(), Qt::Key_Escape);
      EXPECT_TRUE(shown.isVisible()) << "Escape hid the dialog";
      EXPECT_EQ(ok_clicks_, 0);
      dismissal.dismiss(shown);
      // The game's OK handler hides it; the window itself was not closed by Qt.
      EXPECT_EQ(ok_clicks_, 1);
    });
    EXPECT_EQ(ok_clicks_, 1);
    EXPECT_FALSE(dialog_.Visible());
  }
}

TEST_F(DialogTest, ShowModalReturnsOnHideAndTheDialogOpensAgainCentredOnItsOwner) {
  for (int time = 0; time < 2; ++time) {
    // The player moved the game window in between.
    main_.Window()->move(40 + 100 * time, 30 + 50 * time);
    ShowModalWith([this](QDialog& shown) {
      const QPoint offset =
          shown.frameGeometry().center() - main_.Window()->frameGeometry().center();
      EXPECT_LE(offset.manhattanLength(), 2)
          << "dialog not centred on its owner: " << shown.frameGeometry().x() << ","
          << shown.frameGeometry().y() << " " << shown.frameGeometry().width() << "x"
          << shown.frameGeometry().height() << " owner " << main_.Window()->frameGeometry().x()
          << "," << main_.Window()->frameGeometry().y() << " "
          << main_.Window()->frameGeometry().width() << "x"
          << main_.Window()->frameGeometry().height();
      dialog_.Hide();
    });
    EXPECT_FALSE(dialog_.Visible());
  }
}

}  // namespace
}  // namespace forms::qt
