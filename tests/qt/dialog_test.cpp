// SPDX-License-Identifier: GPL-3.0-or-later
// The modal dialog: Enter and a close request press its default button, Escape does nothing,
// ShowModal returns once it is hidden, and it opens again centred on its owner. For a keyboard and
// a screen reader: Tab reaches the link, Enter or Space on it clicks it and leaves the dialog
// open, a screen reader sees the link with a press action and the picture by what it shows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include "forms/qt/image_widget.h"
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
    dialog_.GetLabel("Label3").OnClick([this] { ++link_clicks_; });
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
  int link_clicks_ = 0;

  QWidget* Link() { return dialog_.GetLabel("Label3").Widget(); }
  QWidget* Ok() { return dialog_.GetButton("cmdOK").Widget(); }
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

// Closed by the desktop's close button while the link had the keyboard, the dialog must still
// open next time with OK focused: Enter at once would otherwise open the mail link again.
TEST_F(DialogTest, DialogClosedFromTheLinkOpensAgainWithOkFocused) {
  ShowModalWith([this](QDialog& shown) {
    ASSERT_TRUE(testing::WaitForKeyboard(shown));
    QTest::keyClick(shown.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Link());
    shown.close();  // the close button: it presses OK, and the game hides the dialog
  });
  ASSERT_EQ(ok_clicks_, 1);
  ShowModalWith([this](QDialog& shown) {
    // The window's own focus: opened again, the offscreen platform does not make it active.
    EXPECT_EQ(shown.focusWidget(), Ok()) << "the dialog opened again on the link";
    QTest::keyClick(shown.windowHandle(), Qt::Key_Return);
  });
  EXPECT_EQ(ok_clicks_, 2);
  EXPECT_EQ(link_clicks_, 0);
}

TEST_F(DialogTest, TabReachesTheLinkWhereEnterAndSpaceClickItAndTheDialogStays) {
  ShowModalWith([this](QDialog& shown) {
    ASSERT_TRUE(testing::WaitForKeyboard(shown));
    EXPECT_EQ(QApplication::focusWidget(), Ok()) << "the dialog must open with OK focused";
    QTest::keyClick(shown.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Link());
    EXPECT_TRUE(qobject_cast<QLabel*>(Link())->font().underline()) << "focus not shown";
    QTest::keyClick(shown.windowHandle(), Qt::Key_Return);
    QTest::keyClick(shown.windowHandle(), Qt::Key_Enter);
    QTest::keyClick(shown.windowHandle(), Qt::Key_Space);
    EXPECT_EQ(link_clicks_, 3);
    EXPECT_EQ(ok_clicks_, 0) << "Enter on the link pressed OK as well";
    EXPECT_TRUE(shown.isVisible());
    // Escape still does nothing, also from the link.
    QTest::keyClick(shown.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(shown.isVisible());
    // Back on OK, Enter closes the dialog and the link is not underlined any more.
    QTest::keyClick(shown.windowHandle(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Ok());
    EXPECT_FALSE(qobject_cast<QLabel*>(Link())->font().underline());
    QTest::keyClick(shown.windowHandle(), Qt::Key_Return);
  });
  EXPECT_EQ(ok_clicks_, 1);
  EXPECT_EQ(link_clicks_, 3);
}

TEST_F(DialogTest, ScreenReaderSeesAPressableLinkAndThePictureByWhatItShows) {
  QAccessibleInterface* link = QAccessible::queryAccessibleInterface(Link());
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->role(), QAccessible::Link);
  EXPECT_EQ(link->text(QAccessible::Name), "someone@example.org");
  EXPECT_TRUE(link->state().focusable);
  QAccessibleActionInterface* actions = link->actionInterface();
  ASSERT_NE(actions, nullptr);
  ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
  actions->doAction(QAccessibleActionInterface::pressAction());
  actions->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(link_clicks_, 2);

  auto* logo = dialog_.Window()->findChild<ImageWidget*>("Image1");
  ASSERT_NE(logo, nullptr);
  QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(logo);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->role(), QAccessible::Graphic);
  EXPECT_EQ(picture->text(QAccessible::Name), "A logo of blocks");
}

}  // namespace
}  // namespace forms::qt
