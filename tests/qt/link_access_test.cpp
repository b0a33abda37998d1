// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog for a keyboard and a screen reader: it opens with its button focused, Tab reaches
// the link, Enter or Space on the link clicks it and leaves the dialog open, a screen reader sees
// the link with a press action and the picture by what it shows.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QTest>

#include "forms/qt/image_widget.h"
#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

class LinkAccessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ShowActive(main_);
    dialog_.GetButton("cmdOK").OnClick([this] {
      ++ok_clicks_;
      dialog_.Hide();
    });
    dialog_.GetLabel("Label3").OnClick([this] { ++link_clicks_; });
  }

  // Runs the script inside ShowModal, then closes the dialog with OK if it is still open.
  void ShowModalWith(std::function<void(QDialog&)> script) {
    testing::OnNextModal<QDialog>([this, script](QDialog& shown) {
      ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
      script(shown);
      if (dialog_.Visible()) dialog_.GetButton("cmdOK").Widget()->click();
    });
    dialog_.ShowModal();
  }

  QWidget* Link() { return dialog_.GetLabel("Label3").Widget(); }
  QWidget* Ok() { return dialog_.GetButton("cmdOK").Widget(); }

  QtRuntime runtime_;
  std::unique_ptr<Form> main_form_ = runtime_.CreateForm(testing::MainLayout(), nullptr);
  QtForm& main_ = testing::AsQt(*main_form_);
  std::unique_ptr<Form> dialog_form_ = runtime_.CreateForm(testing::DialogLayout(), &main_);
  QtForm& dialog_ = testing::AsQt(*dialog_form_);
  int ok_clicks_ = 0;
  int link_clicks_ = 0;
};

TEST_F(LinkAccessTest, TabReachesTheLinkWhereEnterAndSpaceClickItAndTheDialogStays) {
  ShowModalWith([this](QDialog& shown) {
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

TEST_F(LinkAccessTest, ScreenReaderSeesAPressableLinkAndThePictureByWhatItShows) {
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
