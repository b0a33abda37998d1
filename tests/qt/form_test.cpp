// SPDX-License-Identifier: GPL-3.0-or-later
// Windows and controls come out of a FormLayout at their exact places and with their settings.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTest>

#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

using testing::AsQt;
using testing::DialogLayout;
using testing::MainLayout;

TEST(QtForm, MainWindowHasAFixedClientAreaUnderItsMenuAndControlsAtTheirPlaces) {
  QtRuntime runtime;
  auto form = runtime.CreateForm(MainLayout(), nullptr);
  QtForm& main = AsQt(*form);
  // Shown before anything is measured, because the main window's layout places the menu bar and
  // the client area, and the checks below read real positions.
  testing::ShowActive(main);
  QWidget* window = main.Window();

  EXPECT_EQ(main.ClientArea()->size(), QSize(234, 176));
  auto* menu_bar = qobject_cast<QMainWindow*>(window)->menuBar();
  // The client area starts right where the menu bar ends, so a control's y counts from below the
  // menu, and the 176 pixels of height do not include the bar.
  EXPECT_EQ(main.ClientArea()->y(), menu_bar->height());
  // Equal minimum and maximum sizes are what pin a Qt window to one size.
  EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the window must not be resizable";
  EXPECT_EQ(window->windowTitle(), "Quenda Stapelo");
  EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowCloseButtonHint);

  QLabel* score = main.GetLabel("lblScore").Widget();
  // Relative to the parent widget: x runs from 168 to 224, which leaves 9 of the 234 pixels free
  // at the right.
  EXPECT_EQ(score->geometry(), QRect(168, 8, 57, 17));
  EXPECT_EQ(score->alignment(), Qt::AlignRight | Qt::AlignTop);
  EXPECT_EQ(score->frameShape(), QFrame::Panel);
  EXPECT_EQ(score->text(), "0");
  // The new caption must reach the same QLabel that was fetched before the change.
  main.GetLabel("lblScore").SetCaption("12");
  EXPECT_EQ(score->text(), "12");

  const QFont demo_font = main.GetLabel("lblDemo").Widget()->font();
  // Read as a fraction, since the integer point size would lose the .25.
  EXPECT_DOUBLE_EQ(demo_font.pointSizeF(), 8.25);
  EXPECT_TRUE(demo_font.bold());
  EXPECT_EQ(main.GetPicture("Picture1").Widget()->geometry(), QRect(8, 8, 16, 12));

  const QList<QAction*> entries = menu_bar->actions().at(0)->menu()->actions();
  // The separator counts as an entry too. A wrong count stops the test here, before the fixed
  // indexes below could run past the list.
  ASSERT_EQ(entries.size(), 4);
  EXPECT_EQ(menu_bar->actions().at(0)->text(), "&Game");
  EXPECT_EQ(entries.at(0)->text(), "&New");
  EXPECT_EQ(entries.at(0)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
  EXPECT_TRUE(entries.at(2)->isSeparator());

  // The line along the top covers x 0 to 231: its end pixel is left out.
  const QImage client = main.ClientArea()->grab().toImage();
  // Taken from the palette, so the pixel checks hold under any desktop colours.
  const QRgb ink = main.ClientArea()->palette().color(QPalette::WindowText).rgb();
  EXPECT_EQ(client.pixel(0, 0), ink);
  EXPECT_EQ(client.pixel(231, 0), ink);
  EXPECT_NE(client.pixel(232, 0), ink);
  // The row below is clear, so the line is one pixel thick here.
  EXPECT_NE(client.pixel(100, 1), ink);
}

TEST(QtForm, DialogWithoutControlBoxHasATitleOnlyAndOnlyItsButtonAndItsLinkTakeFocus) {
  QtRuntime runtime;
  auto owner = runtime.CreateForm(MainLayout(), nullptr);
  // Declared after its owner and so destroyed before it: the dialog's window is a Qt child of the
  // owner's window.
  auto form = runtime.CreateForm(DialogLayout(), owner.get());
  QtForm& dialog = AsQt(*form);
  const Qt::WindowFlags flags = dialog.Window()->windowFlags();

  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  // The mask is zero only if none of the four hints is set; a single one fails the check.
  EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint |
                        Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(dialog.Window()->size(), QSize(227, 183));
  EXPECT_EQ(dialog.Window()->parentWidget(), AsQt(*owner).Window());
  QWidget* link = dialog.GetLabel("Label3").Widget();
  EXPECT_EQ(link->focusPolicy(), Qt::TabFocus) << "a click must not leave the focus on the link";
  // The search is recursive, so nested widgets are checked as well, and a new control that takes
  // focus fails here by its object name.
  for (QWidget* child : dialog.Window()->findChildren<QWidget*>()) {
    if (child != dialog.GetButton("cmdOK").Widget() && child != link) {
      EXPECT_EQ(child->focusPolicy(), Qt::NoFocus) << child->objectName().toStdString();
    }
  }
}

TEST(QtLabel, LinkLabelShowsAHandAndAClickRaisesItsClick) {
  QtRuntime runtime;
  auto owner = runtime.CreateForm(MainLayout(), nullptr);
  auto form = runtime.CreateForm(DialogLayout(), owner.get());
  QtForm& dialog = AsQt(*form);
  testing::ShowActive(dialog);
  QtLabel& mail = dialog.GetLabel("Label3");
  int clicks = 0;
  mail.OnClick([&] { ++clicks; });

  EXPECT_EQ(mail.Widget()->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(mail.Widget()->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  QTest::mouseClick(mail.Widget(), Qt::LeftButton);
  QTest::mouseClick(mail.Widget(), Qt::LeftButton);
  // Only the left button counts: three clicks are sent, and the two left ones give 2.
  QTest::mouseClick(mail.Widget(), Qt::RightButton);
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace forms::qt
