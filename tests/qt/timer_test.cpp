// SPDX-License-Identifier: GPL-3.0-or-later
// Timers: nothing while disabled, not even an event already due; a new interval from the next
// event; Sleep lets no event through.
#include <gtest/gtest.h>

#include <QTest>

#include "forms/qt/qt_runtime.h"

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
  runtime.Sleep(10);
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
  runtime.Sleep(10);  // both are due now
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

}  // namespace
}  // namespace forms::qt
