// SPDX-License-Identifier: GPL-3.0-or-later
// The picture box on screen: its buffer inside a sunken border, painted at most once per frame,
// and at once on Refresh.
#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPalette>
#include <QScreen>
#include <QTest>

#include <vector>

#include "forms/qt/color_convert.h"
#include "forms/qt/nearest_scale.h"
#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

constexpr ColorRef kRed = RGB(255, 0, 0);
constexpr ColorRef kBlue = RGB(0, 0, 255);
constexpr ColorRef kGreen = RGB(0, 255, 0);

class PaintCounter : public QObject {
 public:
  PaintCounter() { clock.start(); }
  int paints = 0;
  std::vector<qint64> at;  // nanoseconds on the clock, one per paint
  QElapsedTimer clock;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      at.push_back(clock.nsecsElapsed());
    }
    return false;
  }
};

class PictureBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ShowActive(main_);
    widget_->installEventFilter(&counter_);
  }

  // Waits until the screen shows the whole buffer and two frames have gone by without a paint:
  // no frame's paint is pending then, and the next change follows an idle frame, however
  // loaded the machine is.
  void WaitUntilIdle() {
    const auto buffer_shown = [&] {
      const QImage shown = OnScreen();
      for (int y = 0; y < picture_.Buffer().Height(); ++y)
        for (int x = 0; x < picture_.Buffer().Width(); ++x)
          if (shown.pixel(x + 2, y + 2) != ToQRgb(picture_.Buffer().At(x, y))) return false;
      return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const qint64 last = counter_.at.empty() ? 0 : counter_.at.back();
          return counter_.clock.nsecsElapsed() - last >= 2 * kFrameNs && buffer_shown();
        },
        5000))
        << "the picture box never came to rest";
  }

  // Whether a paint comes within the next frames frames: the one wait that must run out.
  bool PaintsWithinFrames(int frames) {
    const int before = counter_.paints;
    return QTest::qWaitFor([&] { return counter_.paints > before; }, frames * kTimerResolutionMs);
  }

  static constexpr qint64 kFrameNs = kTimerResolutionMs * 1'000'000LL;

  // What the window system holds for the window now, without running the event loop.
  QImage OnScreen() const {
    const QPoint at = widget_->mapTo(main_.Window(), QPoint(0, 0));
    return QGuiApplication::primaryScreen()
        ->grabWindow(main_.Window()->winId(), at.x(), at.y(), widget_->width(), widget_->height())
        .toImage();
  }

  QtRuntime runtime_;
  std::unique_ptr<Form> form_ = runtime_.CreateForm(testing::MainLayout(), nullptr);
  QtForm& main_ = testing::AsQt(*form_);
  QtPictureBox& picture_ = main_.GetPicture("Picture1");
  QWidget* widget_ = picture_.Widget();
  PaintCounter counter_;
};

TEST_F(PictureBoxTest, ShowsTheBufferAtTwoTwoInsideASunkenTwoPixelBorder) {
  EXPECT_EQ(picture_.BackColor(), ToColorRef(QApplication::palette().color(QPalette::Button)));
  EXPECT_EQ(picture_.Buffer().Width(), 12);
  EXPECT_EQ(picture_.Buffer().Height(), 8);
  picture_.Clear();
  picture_.Box(0, 0, 0, 0, kRed);
  picture_.Box(11, 7, 11, 7, kBlue);
  picture_.Box(2, 3, 8, 3, kGreen);

  const QImage shown = widget_->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(16, 12));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x)
      ASSERT_EQ(shown.pixel(x + 2, y + 2), ToQRgb(picture_.Buffer().At(x, y)))
          << "buffer pixel " << x << "," << y;

  const QPalette& colors = widget_->palette();
  const struct {
    int x, y;
    QPalette::ColorRole role;
  } border[] = {
      {0, 0, QPalette::Dark},      {7, 0, QPalette::Dark},      {0, 6, QPalette::Dark},
      {15, 0, QPalette::Light},    {0, 11, QPalette::Light},    {15, 11, QPalette::Light},
      {7, 11, QPalette::Light},    {15, 6, QPalette::Light},    {1, 1, QPalette::Shadow},
      {7, 1, QPalette::Shadow},    {1, 6, QPalette::Shadow},    {14, 1, QPalette::Midlight},
      {1, 10, QPalette::Midlight}, {7, 10, QPalette::Midlight}, {14, 6, QPalette::Midlight},
  };
  for (const auto& b : border)
    EXPECT_EQ(shown.pixel(b.x, b.y), colors.color(b.role).rgb()) << "border " << b.x << "," << b.y;
}

TEST_F(PictureBoxTest, ABurstOfDrawingPaintsOnceAFrameButRefreshPaintsAtOnce) {
  WaitUntilIdle();
  counter_.paints = 0;
  for (int i = 0; i < 1000; ++i) picture_.Box(0, 0, 11, 7, i % 2 == 0 ? kRed : kBlue);
  EXPECT_EQ(counter_.paints, 0) << "drawing painted before the handler returned";
  EXPECT_NE(OnScreen().pixel(5, 5), ToQRgb(kBlue));
  ASSERT_TRUE(QTest::qWaitFor([&] { return OnScreen().pixel(5, 5) == ToQRgb(kBlue); }, 5000))
      << "the burst's last change never reached the screen";
  EXPECT_GE(counter_.paints, 1);
  EXPECT_LE(counter_.paints, 2);

  counter_.paints = 0;
  picture_.Box(0, 0, 11, 7, kGreen);
  picture_.Refresh();
  EXPECT_EQ(counter_.paints, 1);
  EXPECT_EQ(OnScreen().pixel(5, 5), ToQRgb(kGreen)) << "Refresh left the screen behind";
  EXPECT_FALSE(PaintsWithinFrames(3)) << "a frame paint was still pending after Refresh";
}

// Posted events are what the loop delivers before it next sleeps; no timer runs in between.
TEST_F(PictureBoxTest, ATimersChangesArePaintedAtMostOnceAFrame) {
  WaitUntilIdle();
  counter_.paints = 0;
  counter_.at.clear();
  {
    const QtPictureBox::TimerTurn turn;
    picture_.Box(0, 0, 11, 7, kRed);
    EXPECT_EQ(counter_.paints, 0) << "painted inside the timer's handler";
  }
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(counter_.paints, 1) << "the change after an idle frame waited for a timer";
  EXPECT_EQ(OnScreen().pixel(5, 5), ToQRgb(kRed));

  {
    const QtPictureBox::TimerTurn turn;
    picture_.Box(0, 0, 11, 7, kBlue);
  }
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(counter_.paints, 1) << "a second paint within the same frame";
  ASSERT_TRUE(QTest::qWaitFor([&] { return counter_.paints == 2; }, 5000));
  EXPECT_GE(counter_.at[1] - counter_.at[0], kTimerResolutionMs * 1'000'000LL);
  EXPECT_EQ(OnScreen().pixel(5, 5), ToQRgb(kBlue));
}

// Right after a fall step has been painted, and while a timer's change waits for its frame, a
// key's change is still painted before the loop sleeps.
TEST_F(PictureBoxTest, AKeysChangeIsNeverHeldBackByTheFrame) {
  auto timer = runtime_.CreateTimer(16);
  int ticks = 0;
  bool tick_paced = false;
  bool key_shown_at_once = false;
  bool key_shown_over_waiting_tick = false;
  main_.OnKeyDown([this](int, int) { picture_.Box(0, 0, 11, 7, kGreen); });
  timer->OnTimer([&] {
    tick_paced = QtPictureBox::TimerTurn::Active();
    ++ticks;
    picture_.Box(0, 0, 11, 7, kRed);
    if (ticks > 1) return;
    // Queued after the tick's own paint.
    QMetaObject::invokeMethod(
        widget_,
        [&] {
          const int before = counter_.paints;
          QTest::keyClick(main_.Window(), Qt::Key_Left);
          QCoreApplication::sendPostedEvents();
          key_shown_at_once =
              counter_.paints == before + 1 && OnScreen().pixel(5, 5) == ToQRgb(kGreen);
          // A second tick's change within the frame waits; a key after it does not.
          {
            const QtPictureBox::TimerTurn turn;
            picture_.Box(0, 0, 11, 7, kBlue);
          }
          QCoreApplication::sendPostedEvents();
          QTest::keyClick(main_.Window(), Qt::Key_Left);
          QCoreApplication::sendPostedEvents();
          key_shown_over_waiting_tick =
              counter_.paints == before + 2 && OnScreen().pixel(5, 5) == ToQRgb(kGreen);
        },
        Qt::QueuedConnection);
  });
  WaitUntilIdle();
  counter_.paints = 0;
  timer->SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 5000));
  timer->SetEnabled(false);
  EXPECT_TRUE(tick_paced) << "a timer's handler ran outside the timer's turn";
  EXPECT_TRUE(key_shown_at_once) << "a key right after a timer's paint waited for the frame";
  EXPECT_TRUE(key_shown_over_waiting_tick) << "a key waited behind a timer's waiting change";
}

// A fall step right after a key's paint: the key's paint starts no frame to wait for, so the
// step is painted before the loop sleeps, not a frame later.
TEST_F(PictureBoxTest, ATimersChangeRightAfterAKeysPaintIsNotHeldBack) {
  WaitUntilIdle();
  counter_.paints = 0;
  picture_.Box(0, 0, 11, 7, kGreen);  // a key's change, outside any timer's turn
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(counter_.paints, 1);
  {
    const QtPictureBox::TimerTurn turn;
    picture_.Box(0, 0, 11, 7, kRed);
  }
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(counter_.paints, 2) << "the fall step waited for a frame after the key's paint";
  EXPECT_EQ(OnScreen().pixel(5, 5), ToQRgb(kRed));
}

// A new palette (the desktop's colours changed) repaints the sunken border in its colours, with
// nothing drawn in the box meanwhile.
TEST_F(PictureBoxTest, APaletteChangeRepaintsTheBorder) {
  WaitUntilIdle();
  QPalette colors = widget_->palette();
  colors.setColor(QPalette::Dark, QColor(10, 20, 30));
  colors.setColor(QPalette::Shadow, QColor(40, 50, 60));
  colors.setColor(QPalette::Light, QColor(70, 80, 90));
  colors.setColor(QPalette::Midlight, QColor(100, 110, 120));
  widget_->setPalette(colors);
  const int right = widget_->width() - 1;
  const int bottom = widget_->height() - 1;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QImage shown = OnScreen();
        return shown.pixel(0, 0) == qRgb(10, 20, 30) && shown.pixel(1, 1) == qRgb(40, 50, 60) &&
               shown.pixel(right, bottom) == qRgb(70, 80, 90) &&
               shown.pixel(right - 1, bottom - 1) == qRgb(100, 110, 120);
      },
      5000))
      << "the border kept its old colours";
}

// Only what changed is painted, and the rest of the screen keeps what it showed.
TEST_F(PictureBoxTest, AFramePaintsOnlyTheChangedPartOfTheBuffer) {
  picture_.Box(0, 0, 11, 7, kRed);
  WaitUntilIdle();
  QRect painted;
  struct RectSpy : QObject {
    QRect* into;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) *into |= static_cast<QPaintEvent*>(event)->rect();
      return false;
    }
  } spy;
  spy.into = &painted;
  widget_->installEventFilter(&spy);
  picture_.Box(3, 4, 4, 4, kBlue);
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(painted.isEmpty());
  EXPECT_TRUE(QRect(0, 0, 16, 12).contains(painted));
  EXPECT_LE(painted.width(), 2 + 2) << "the paint covered more than the change and its margin";
  EXPECT_LE(painted.height(), 1 + 2);
  const QImage shown = OnScreen();
  EXPECT_EQ(shown.pixel(2 + 3, 2 + 4), ToQRgb(kBlue));
  EXPECT_EQ(shown.pixel(2 + 4, 2 + 4), ToQRgb(kBlue));
  EXPECT_EQ(shown.pixel(2 + 0, 2 + 0), ToQRgb(kRed));
  EXPECT_EQ(shown.pixel(2 + 11, 2 + 7), ToQRgb(kRed));
}

// A paint for part of the widget, as an expose of part of the window gives, finds changes the
// frame has not shown yet: it shows them all, not only those inside the exposed part.
TEST_F(PictureBoxTest, APartialPaintStillBringsTheWholeChangeToTheScreen) {
  picture_.Box(0, 0, 11, 7, kRed);
  WaitUntilIdle();
  picture_.Box(0, 0, 0, 0, kBlue);
  picture_.Box(11, 7, 11, 7, kBlue);
  widget_->repaint(QRect(2, 2, 1, 1));
  EXPECT_EQ(OnScreen().pixel(2, 2), ToQRgb(kBlue)) << "the exposed part";
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return OnScreen().pixel(2 + 11, 2 + 7) == ToQRgb(kBlue); }, 1000))
      << "the change outside the exposed part never reached the screen";
}

// Every device pixel shows the source pixel under its centre, (2d + 1) * S / 2D rounded down.
TEST(NearestScale, SamplesTheSourcePixelUnderEachDevicePixelsCentre) {
  const struct {
    int source, device;
    std::vector<int> shown;
  } cases[] = {
      {4, 6, {0, 1, 1, 2, 3, 3}},     // 1.5; sampling at the corner would give 0, 0, 1, 2, 2, 3
      {4, 5, {0, 1, 2, 2, 3}},        // 1.25; at the corner 0, 0, 1, 2, 3
      {3, 7, {0, 0, 1, 1, 1, 2, 2}},  // 2.33
      {2, 4, {0, 0, 1, 1}},           // a whole factor: even blocks
      {5, 3, {0, 2, 4}},              // shrinking skips pixels evenly
      {1, 3, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const NearestScale across(QSize(c.source, 1), QSize(c.device, 1));
    const NearestScale down(QSize(1, c.source), QSize(1, c.device));
    for (int d = 0; d < c.device; ++d) {
      EXPECT_EQ(across.SourceX(d), c.shown[static_cast<std::size_t>(d)])
          << c.source << " to " << c.device << ", device column " << d;
      EXPECT_EQ(down.SourceY(d), c.shown[static_cast<std::size_t>(d)])
          << c.source << " to " << c.device << ", device row " << d;
    }
  }
}

}  // namespace
}  // namespace forms::qt
