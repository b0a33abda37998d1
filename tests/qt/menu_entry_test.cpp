// SPDX-License-Identifier: GPL-3.0-or-later
// Menu entries: shortcuts and clicks only while enabled; the check mark belongs to the game.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

class MenuEntryTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::ShowActive(main_); }

  QWindow* Window() const { return main_.Window()->windowHandle(); }

  // Opens the menu and clicks the entry with the mouse, as a player would.
  void ClickInMenu(QtMenuEntry& entry) {
    QMenu* menu = qobject_cast<QMainWindow*>(main_.Window())->menuBar()->actions().at(0)->menu();
    menu->popup(main_.Window()->mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry.Action()).center());
    menu->hide();
  }

  QtRuntime runtime_;
  std::unique_ptr<Form> form_ = runtime_.CreateForm(testing::MainLayout(), nullptr);
  QtForm& main_ = testing::AsQt(*form_);
};

TEST_F(MenuEntryTest, ShortcutAndClickRaiseClickOnlyWhileEnabled) {
  QtMenuEntry& stop = main_.GetMenuEntry("mnuBreak");
  int clicks = 0;
  stop.OnClick([&] { ++clicks; });

  QTest::keyClick(Window(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(clicks, 1);
  ClickInMenu(stop);
  EXPECT_EQ(clicks, 2);

  stop.SetEnabled(false);
  EXPECT_FALSE(stop.Enabled());
  QTest::keyClick(Window(), Qt::Key_B, Qt::ControlModifier);
  ClickInMenu(stop);
  EXPECT_EQ(clicks, 2) << "a disabled entry ignored neither its shortcut nor its click";

  stop.SetEnabled(true);
  QTest::keyClick(Window(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_EQ(clicks, 3);
}

TEST_F(MenuEntryTest, CheckMarkChangesOnlyWhenTheGameSetsIt) {
  QtMenuEntry& pause = main_.GetMenuEntry("mnuBreak");
  QAction* action = pause.Action();
  EXPECT_FALSE(action->isChecked());

  pause.SetChecked(true);
  EXPECT_TRUE(action->isCheckable());
  EXPECT_TRUE(action->isChecked());

  // A handler that leaves the mark alone: the click itself must not toggle it.
  pause.OnClick([] {});
  QTest::keyClick(Window(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(pause.Checked());
  EXPECT_TRUE(action->isChecked());

  // A handler that flips it, as Break does: exactly one flip per click.
  pause.OnClick([&] { pause.SetChecked(!pause.Checked()); });
  QTest::keyClick(Window(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_FALSE(action->isChecked());
  QTest::keyClick(Window(), Qt::Key_B, Qt::ControlModifier);
  EXPECT_TRUE(action->isChecked());
  EXPECT_TRUE(pause.Checked());
}

}  // namespace
}  // namespace forms::qt
