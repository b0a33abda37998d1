// SPDX-License-Identifier: GPL-3.0-or-later
// A hide that waits for the window's next update request: the window stays on the screen until
// then, the hide runs once, and nothing is left behind that could run it again; a window that is
// not on the screen has no frame to wait for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "forms/qt/hide_after_frame.h"

namespace forms::qt {
namespace {

TEST(HideAtNextUpdateRequest, HidesOnceAtTheUpdateRequestAndLeavesNothingBehind) {
  QWidget window;
  window.resize(100, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const qsizetype helpers = window.windowHandle()->children().size();
  int hides = 0;
  HideAtNextUpdateRequest(&window, [&] {
    ++hides;
    window.hide();
  });
  EXPECT_EQ(hides, 0);
  EXPECT_TRUE(window.isVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return hides > 0; }, 1000));
  EXPECT_FALSE(window.isVisible());
  // The wait's own longest-wait timer goes with it, so a second hide cannot come.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window.windowHandle()->children().size(), helpers);
  EXPECT_EQ(hides, 1);
}

TEST(HideAtNextUpdateRequest, AWindowNotOnTheScreenHidesAtOnce) {
  QWidget window;
  window.resize(100, 100);
  window.winId();  // a platform window that was never shown
  int hides = 0;
  HideAtNextUpdateRequest(&window, [&] { ++hides; });
  EXPECT_EQ(hides, 1);
}

}  // namespace
}  // namespace forms::qt
