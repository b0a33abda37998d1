// SPDX-License-Identifier: GPL-3.0-or-later
// A hide that waits for the window's next update request: the window stays on the screen until
// then, the hide runs at that request (not at the longest wait's end) and once, and nothing is
// left behind that could run it again; a window whose frame is never answered still hides, after
// the longest wait; the widget paints no new frame while the hide waits, and one shown again
// paints what it held; a window that is not on the screen has no frame to wait for.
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

// What the compositor's answer to the last frame brings: the update request. The hide follows it,
// not inside it (Qt's event thread may still hold the window for a moment), and with a longest
// wait far beyond the test's bound, only the request can have brought it.
TEST(HideAtNextUpdateRequest, TheUpdateRequestBringsTheHide) {
  QWidget window;
  window.resize(100, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int hides = 0;
  HideAtNextUpdateRequest(
      &window, [&] { ++hides; }, 600'000);
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(window.windowHandle(), &request);
  EXPECT_EQ(hides, 0) << "hidden inside the update request";
  EXPECT_TRUE(QTest::qWaitFor([&] { return hides > 0; }, 5000));
  EXPECT_EQ(hides, 1);
}

// A compositor that answers no frame (its window hidden, or busy): the update request never
// comes, and the hide must come all the same.
TEST(HideAtNextUpdateRequest, WithoutAnyUpdateRequestTheHideStillComes) {
  QWidget window;
  window.resize(100, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  int hides = 0;
  HideAtNextUpdateRequest(&window, [&] { ++hides; });
  struct NoFrames : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
      return event->type() == QEvent::UpdateRequest;  // installed last, so asked first
    }
  } no_frames;
  window.windowHandle()->installEventFilter(&no_frames);
  EXPECT_TRUE(QTest::qWaitFor([&] { return hides > 0; }, 5000));
  EXPECT_EQ(hides, 1);
  window.windowHandle()->removeEventFilter(&no_frames);
}

// A widget that counts its paints.
class Painted final : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* /*event*/) override { ++paints; }
};

// The key that chose a menu entry also moved its highlight: a paint after the update request
// would be a frame whose answer the hide races (the abort in libwayland it is there to avoid).
TEST(HideAtNextUpdateRequest, TheWidgetPaintsNothingWhileTheHideWaitsAndWhatItHeldOnceShownAgain) {
  Painted window;
  window.resize(100, 100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.paints > 0; }, 1000));
  bool hidden = false;
  HideAtNextUpdateRequest(
      &window, [&] { hidden = true; }, 300);
  const int before = window.paints;
  window.update();
  QEvent request(QEvent::UpdateRequest);
  QCoreApplication::sendEvent(window.windowHandle(), &request);
  ASSERT_TRUE(QTest::qWaitFor([&] { return hidden; }, 5000));
  EXPECT_EQ(window.paints, before) << "painted a new frame while the hide waited";
  // The hide was dropped (the widget stays shown, as a menu opened again does): the held paint
  // comes now.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.paints > before; }, 1000))
      << "the paint held during the wait never came";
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
