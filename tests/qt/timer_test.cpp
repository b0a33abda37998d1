// SPDX-License-Identifier: GPL-3.0-or-later
// Timers: nothing while disabled, not even an event already due; a new interval from the next
// event; Sleep lets no event through; never more than one event a frame; a timer that may rest
// holds its events while no window is on screen.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <vector>

#include "forms/qt/qt_runtime.h"
#include "forms/qt/qt_timer.h"
#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

TEST(QtTimer, DisabledTimerDeliversNothingEvenWhenAlreadyDue) {
  QtRuntime runtime;
  auto timer = runtime.CreateTimer(1);
  int ticks = 0;
  timer->OnTimer([&] { ++ticks; });
  QTest::qWait(10);
  EXPECT_EQ(ticks, 0) << "a new timer must start disabled";

  timer->SetEnabled(true);
  runtime.Sleep(2 * kTimerResolutionMs);
  EXPECT_EQ(ticks, 0) << "an event came through Sleep";
  timer->SetEnabled(false);
  QTest::qWait(20);
  EXPECT_EQ(ticks, 0);
}

TEST(QtTimer, TimerDisabledByAnotherTimersHandlerGetsNoEventFromTheSameRound) {
  QtRuntime runtime;
  auto first = runtime.CreateTimer(1);
  auto second = runtime.CreateTimer(1);
  int first_ticks = 0;
  int second_ticks = 0;
  first->OnTimer([&] {
    ++first_ticks;
    second->SetEnabled(false);
  });
  second->OnTimer([&] { ++second_ticks; });
  first->SetEnabled(true);
  second->SetEnabled(true);
  runtime.Sleep(2 * kTimerResolutionMs);  // both are due now
  QTest::qWait(20);
  EXPECT_GE(first_ticks, 1);
  EXPECT_EQ(second_ticks, 0);
}

TEST(QtTimer, TicksWhileEnabledAndANewIntervalAppliesFromTheNextEvent) {
  QtRuntime runtime;
  auto timer = runtime.CreateTimer(2);
  int ticks = 0;
  timer->OnTimer([&] {
    if (++ticks == 3) timer->SetInterval(10000);
  });
  timer->SetEnabled(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 1000));
  QTest::qWait(50);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(timer->Interval(), 10000);
}

// Qt's precise timers never fire early, so the lower bound holds on any machine; the upper one is
// generous.
TEST(QtTimer, AOneMillisecondTimerFiresNoMoreOftenThanOnceAFrame) {
  QtRuntime runtime;
  auto timer = runtime.CreateTimer(1);
  QElapsedTimer clock;
  std::vector<qint64> at;
  timer->OnTimer([&] { at.push_back(clock.nsecsElapsed()); });
  clock.start();
  timer->SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return at.size() >= 6; }, 5000));
  timer->SetEnabled(false);
  EXPECT_GE(at[0], kTimerResolutionMs * 1'000'000LL);
  for (std::size_t i = 1; i < at.size(); ++i)
    EXPECT_GE(at[i] - at[i - 1], kTimerResolutionMs * 1'000'000LL) << "event " << i << " early";
  EXPECT_EQ(timer->Interval(), 1) << "the interval reads back as it was set";
}

TEST(QtTimer, ATimerThatMayRestHoldsItsEventsWhileTheWindowIsHidden) {
  QtRuntime runtime;
  auto form = runtime.CreateForm(testing::MainLayout(), nullptr);
  QtForm& main = testing::AsQt(*form);
  testing::ShowActive(main);
  auto animation = runtime.CreateTimer(1);
  auto clock = runtime.CreateTimer(20);
  animation->SetRestsWhileHidden(true);
  int steps = 0;
  int ticks = 0;
  animation->OnTimer([&] { ++steps; });
  clock->OnTimer([&] { ++ticks; });
  animation->SetEnabled(true);
  clock->SetEnabled(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps >= 2; }, 5000)) << "shown, it must step";

  main.Window()->hide();
  auto& held = dynamic_cast<QtTimer&>(*animation);
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.Held(); }, 5000));
  const int steps_hidden = steps;
  const int ticks_hidden = ticks;
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= ticks_hidden + 3; }, 5000))
      << "a timer that may not rest stopped with the window";
  EXPECT_EQ(steps, steps_hidden) << "the resting timer stepped while hidden";
  EXPECT_TRUE(animation->Enabled());

  testing::ShowActive(main);
  EXPECT_TRUE(QTest::qWaitFor([&] { return steps >= steps_hidden + 2; }, 5000))
      << "it did not resume when the window showed";
  EXPECT_FALSE(held.Held());
}

}  // namespace
}  // namespace forms::qt
