// SPDX-License-Identifier: GPL-3.0-or-later
// Timers: nothing while disabled, not even an event already due; a new interval from the next
// event; Sleep lets no event through; never more than one event a frame; a handler that blocked
// gets its next event a period after it returns. Resting while unseen: exposure_test.cpp.
#include <gtest/gtest.h>

#include <QTest>

#include <vector>

#include "forms/qt/qt_runtime.h"
#include "tests/qt/event_run.h"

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

// Stamped in the handler itself and with the loop handling each event as it comes due, so a
// frame of 15 ms shows as 15 ms. The timer never fires early, so the lower bound holds on any
// machine.
TEST(QtTimer, AOneMillisecondTimerFiresNoMoreOftenThanOnceAFrame) {
  QtRuntime runtime;
  auto timer = runtime.CreateTimer(1);
  testing::EventRun run;
  std::vector<long long> at;
  timer->OnTimer([&] {
    at.push_back(testing::SteadyNs());
    if (at.size() == 6) run.Quit();
  });
  const long long enabled_at = testing::SteadyNs();
  timer->SetEnabled(true);
  ASSERT_TRUE(run.Until(5000));
  timer->SetEnabled(false);
  constexpr long long kFrameNs = kTimerResolutionMs * 1'000'000LL;
  EXPECT_GE(at[0] - enabled_at, kFrameNs);
  for (std::size_t i = 1; i < at.size(); ++i)
    EXPECT_GE(at[i] - at[i - 1], kFrameNs) << "event " << i << " early";
  EXPECT_EQ(timer->Interval(), 1) << "the interval reads back as it was set";
}

// The row flash blocks its handler for 150 ms a row: the events it missed must not come in a
// burst once it returns, and the next one waits a whole period from then.
TEST(QtTimer, AfterAHandlerThatBlockedPastItsIntervalTheNextEventComesOnePeriodAfterItReturns) {
  QtRuntime runtime;
  constexpr int kIntervalMs = 30;
  constexpr int kBlockMs = 150;
  auto timer = runtime.CreateTimer(kIntervalMs);
  testing::EventRun run;
  long long returned_at = 0;
  std::vector<long long> after;
  timer->OnTimer([&] {
    if (returned_at == 0) {
      runtime.Sleep(kBlockMs);
      returned_at = testing::SteadyNs();
      return;
    }
    after.push_back(testing::SteadyNs());
    if (after.size() == 3) run.Quit();
  });
  timer->SetEnabled(true);
  ASSERT_TRUE(run.Until(5000));
  timer->SetEnabled(false);
  constexpr long long kPeriodNs = kIntervalMs * 1'000'000LL;
  EXPECT_GE(after[0] - returned_at, kPeriodNs) << "the next event came before a period was up";
  for (std::size_t i = 1; i < after.size(); ++i)
    EXPECT_GE(after[i] - after[i - 1], kPeriodNs) << "missed events came in a burst at " << i;
}

}  // namespace
}  // namespace forms::qt
