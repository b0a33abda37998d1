// SPDX-License-Identifier: GPL-3.0-or-later
// A menu whose popup waits for its next frame before it hides: the chosen entry's action fires
// once and at once, the popup goes at the update request and leaves no popup grab behind, a key
// on the leaving popup chooses nothing more, what the entry opens waits until the popup has gone,
// and a modal dialog opened by the entry gets the keyboard.
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

#include "forms/qt/frame_menu.h"
#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

class FrameMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.menuBar()->addMenu(menu_);
    window_.resize(200, 120);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    window_.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
  }

  // Opens the popup with `entry` highlighted and presses `key` on it.
  void Choose(QAction* entry, Qt::Key key) {
    menu_->popup(window_.mapToGlobal(QPoint(0, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu_));
    menu_->setActiveAction(entry);
    QTest::keyClick(menu_, key);
  }

  static bool PopupGone(QMenu* menu) {
    return !menu->isVisible() && QApplication::activePopupWidget() == nullptr;
  }

  QMainWindow window_;
  FrameMenu* menu_ = new FrameMenu(QStringLiteral("&Game"), window_.menuBar(), true);
  QAction* pause_ = menu_->addAction(QStringLiteral("&Break"));
  QAction* about_ = menu_->addAction(QStringLiteral("&About"));
};

TEST_F(FrameMenuTest, ChosenEntryRunsOnceAndThePopupGoesAtTheNextFrame) {
  int breaks = 0;
  QObject::connect(pause_, &QAction::triggered, [&] { ++breaks; });
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    Choose(pause_, Qt::Key_Return);
    EXPECT_EQ(breaks, round + 1) << "the entry waited for the frame too";
    EXPECT_TRUE(menu_->isVisible()) << "the popup left before its next frame";
    // A second Enter before the frame comes lands on the leaving popup.
    QTest::keyClick(menu_, Qt::Key_Return);
    EXPECT_EQ(breaks, round + 1) << "the leaving popup chose again";
    ASSERT_TRUE(QTest::qWaitFor([this] { return PopupGone(menu_); }, 1000));
    EXPECT_FALSE(menu_->Hiding());
  }
  // Escape and a plain hide go the same way.
  menu_->popup(window_.mapToGlobal(QPoint(0, 20)));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu_));
  QTest::keyClick(menu_, Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([this] { return PopupGone(menu_); }, 1000));
  EXPECT_EQ(breaks, 3);
}

TEST_F(FrameMenuTest, PopupShownAgainWhileItsHideWaitsStaysOpen) {
  Choose(pause_, Qt::Key_Return);
  ASSERT_TRUE(menu_->Hiding());
  menu_->popup(window_.mapToGlobal(QPoint(0, 20)));
  QTest::qWait(150);  // longer than the longest wait for a frame
  EXPECT_TRUE(menu_->isVisible()) << "the dropped hide came after all";
  menu_->hide();
  ASSERT_TRUE(QTest::qWaitFor([this] { return PopupGone(menu_); }, 1000));
}

TEST_F(FrameMenuTest, WorkForTheLeavingPopupRunsOnceItHasGoneAndAtOnceWithoutAHide) {
  std::vector<bool> gone_when_run;
  auto record = [&] { gone_when_run.push_back(PopupGone(menu_)); };
  QObject::connect(about_, &QAction::triggered, [&] { menu_->RunOnceHidden(record); });
  Choose(about_, Qt::Key_Return);
  EXPECT_TRUE(gone_when_run.empty()) << "ran while the popup was still on the screen";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !gone_when_run.empty(); }, 1000));
  EXPECT_EQ(gone_when_run, std::vector<bool>{true});
  QTest::qWait(150);  // longer than the longest wait for a frame: nothing runs twice
  EXPECT_EQ(gone_when_run.size(), 1U);
  // With no popup leaving (a shortcut, say) the work runs at once.
  menu_->RunOnceHidden(record);
  EXPECT_EQ(gone_when_run, (std::vector<bool>{true, true}));
  // A popup shown again drops its hide, and the work waits no longer.
  Choose(about_, Qt::Key_Return);
  ASSERT_TRUE(menu_->Hiding());
  menu_->popup(window_.mapToGlobal(QPoint(0, 20)));
  EXPECT_EQ(gone_when_run.size(), 3U) << "the work waited for a hide that was dropped";
  menu_->hide();
  ASSERT_TRUE(QTest::qWaitFor([this] { return PopupGone(menu_); }, 1000));
}

TEST_F(FrameMenuTest, ModalDialogOpenedByTheEntryGetsTheKeyboardOnceThePopupHasGone) {
  QDialog dialog(&window_);
  auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  bool popup_gone_inside = false;
  bool dialog_had_focus = false;
  QObject::connect(about_, &QAction::triggered, [&] {
    testing::OnNextModal<QDialog>([&](QDialog& shown) {
      popup_gone_inside = QTest::qWaitFor([this] { return PopupGone(menu_); }, 1000);
      dialog_had_focus = testing::WaitForKeyboard(shown);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
      if (shown.isVisible()) shown.reject();
    });
    dialog.exec();
  });
  Choose(about_, Qt::Key_Return);
  EXPECT_TRUE(popup_gone_inside);
  EXPECT_TRUE(dialog_had_focus);
  EXPECT_EQ(dialog.result(), QDialog::Accepted) << "Enter did not reach the dialog";
  EXPECT_TRUE(PopupGone(menu_));
}

}  // namespace
}  // namespace forms::qt
