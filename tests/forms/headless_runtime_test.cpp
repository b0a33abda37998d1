// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/headless/headless_runtime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace forms::headless {
namespace {

// Drives the headless run time by hand: its clock moves when a test calls AdvanceMs, FireNextTimer
// or Sleep, so event times can be compared exactly. Timer handlers write into the fixture's list,
// mostly with the time from NowMs, and the tests compare that list with the expected order.
// Message boxes, key presses, random numbers and repaints go through the same runtime object. A
// timer must be enabled before it fires, and a box needs its answer queued before it is asked.
FormLayout Named(const std::string& name) {
  FormLayout layout;
  layout.name = name;
  return layout;
}

// Each test gets a fresh fixture, so its clock starts at 0 and its list is empty. Timers are
// locals of the test body and are destroyed before the runtime that made them.
class HeadlessRuntimeTest : public ::testing::Test {
 protected:
  // A timer whose events are written down as "name@time".
  std::unique_ptr<Timer> Traced(const std::string& name, int interval_ms) {
    std::unique_ptr<Timer> timer = runtime.CreateTimer(interval_ms);
    // The name is captured by value because the handler outlives this call; the time is read when
    // the event fires.
    timer->OnTimer([this, name] { fired.push_back(name + "@" + std::to_string(runtime.NowMs())); });
    return timer;
  }

  HeadlessRuntime runtime;
  std::vector<std::string> fired;
};

TEST_F(HeadlessRuntimeTest, TimersFireAtTheirDueTimesInOrder) {
  auto a = Traced("A", 30);
  auto b = Traced("B", 50);
  EXPECT_FALSE(a->Enabled()) << "a new timer starts disabled";
  a->SetEnabled(true);
  b->SetEnabled(true);
  // The end of the advance is included: B's second event at 100 still fires, while A's fourth, due
  // at 120, waits.
  runtime.AdvanceMs(100);
  EXPECT_EQ(fired, (std::vector<std::string>{"A@30", "B@50", "A@60", "A@90", "B@100"}));
  EXPECT_EQ(runtime.NowMs(), 100);
}

TEST_F(HeadlessRuntimeTest, TimerEnabledLaterCountsItsIntervalFromThen) {
  auto a = Traced("A", 40);
  // These 25 ms pass while the timer is off and do not count towards its interval: the first event
  // comes at 25 + 40 = 65.
  runtime.AdvanceMs(25);
  a->SetEnabled(true);
  runtime.AdvanceMs(100);
  EXPECT_EQ(fired, (std::vector<std::string>{"A@65", "A@105"}));
}

TEST_F(HeadlessRuntimeTest, TimerDisabledByAnotherTimersHandlerDoesNotFire) {
  auto a = Traced("A", 20);
  auto b = Traced("B", 30);
  // This replaces the handler set by Traced, so each event is written down once.
  a->OnTimer([&] {
    fired.push_back("A@" + std::to_string(runtime.NowMs()));
    // B is due at 30, inside the advance already running, so the advance must heed a timer's state
    // as it is after each handler.
    b->SetEnabled(false);
  });
  a->SetEnabled(true);
  b->SetEnabled(true);
  runtime.AdvanceMs(30);  // B was due within this same advance
  EXPECT_EQ(fired, (std::vector<std::string>{"A@20"}));
  EXPECT_FALSE(b->Enabled());
}

TEST_F(HeadlessRuntimeTest, NewIntervalAppliesFromTheNextEvent) {
  auto a = Traced("A", 20);
  a->OnTimer([&] {
    fired.push_back("A@" + std::to_string(runtime.NowMs()));
    // The change is made at 20 and counts from there: 20 + 45 = 65, then 110, which is the end of
    // the advance.
    a->SetInterval(45);
  });
  a->SetEnabled(true);
  runtime.AdvanceMs(110);
  EXPECT_EQ(fired, (std::vector<std::string>{"A@20", "A@65", "A@110"}));
}

TEST_F(HeadlessRuntimeTest, SleepAdvancesTimeWithoutFiringTimers) {
  auto a = Traced("A", 10);
  a->SetEnabled(true);
  // The timer falls due within these 35 ms, but no handler runs inside Sleep; the event stays
  // pending.
  runtime.Sleep(35);
  EXPECT_EQ(runtime.NowMs(), 35);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(runtime.Log(), (std::vector<std::string>{"Sleep 35"}));
  // The event that fell due during the pause comes once, afterwards.
  runtime.AdvanceMs(0);
  // The late event carries the time of its delivery, 35, and not the time it was due.
  EXPECT_EQ(fired, (std::vector<std::string>{"A@35"}));
}

// A handler that blocks (the row flash pauses 150 ms a row) is followed by one event a period
// after it returns, at the frame floor too, and not by a burst of the events it missed.
TEST_F(HeadlessRuntimeTest, HandlerThatSleepsDelaysTheNextEventByItsPause) {
  // Interval 1 has a period of 16, giving events at 16, 182 and 198; interval 20 gives 20, 190 and
  // 210.
  for (const int interval : {1, 20}) {
    fired.clear();
    auto a = Traced("A", interval);
    // Both passes share one runtime whose clock runs on, so times are taken relative to the start
    // of the pass.
    const std::int64_t start = runtime.NowMs();
    const int period = DeliveryIntervalMs(interval);
    bool slept = false;
    a->OnTimer([&] {
      fired.push_back("A@" + std::to_string(runtime.NowMs() - start));
      // Only the first event pauses, after its time is written down. The next period counts from
      // the handler's return, at period + 150.
      if (!slept) runtime.Sleep(150);
      slept = true;
    });
    a->SetEnabled(true);
    runtime.AdvanceMs(period + 150 + 2 * period);
    EXPECT_EQ(fired, (std::vector<std::string>{"A@" + std::to_string(period),
                                               "A@" + std::to_string(2 * period + 150),
                                               "A@" + std::to_string(3 * period + 150)}))
        << "interval " << interval;
  }
}

// An interval as set on a timer, and the spacing of events expected from it.
struct PeriodCase {
  int interval_ms;
  int period_ms;
};

// One display frame is the finest resolution; anything at or above it keeps its own length.
TEST_F(HeadlessRuntimeTest, EventsComeOncePerIntervalButNoMoreOftenThanOncePerFrame) {
  constexpr PeriodCase kCases[] = {{1, 16},  {15, 16},   {16, 16},  {17, 17},
                                   {20, 20}, {697, 697}, {700, 700}};
  for (const PeriodCase& c : kCases) {
    fired.clear();
    auto a = Traced("A", c.interval_ms);
    const std::int64_t start = runtime.NowMs();
    a->OnTimer([&] { fired.push_back(std::to_string(runtime.NowMs() - start)); });
    a->SetEnabled(true);
    // Stops 1 ms short of a fourth event: for a period of 16 the advance is 63 and the fourth is
    // due at 64, so events that come too often would show as an extra entry.
    runtime.AdvanceMs(3 * c.period_ms + c.period_ms - 1);
    EXPECT_EQ(fired, (std::vector<std::string>{std::to_string(c.period_ms),
                                               std::to_string(2 * c.period_ms),
                                               std::to_string(3 * c.period_ms)}))
        << "interval " << c.interval_ms;
    EXPECT_EQ(a->Interval(), c.interval_ms) << "the interval reads back as it was set";
  }
}

TEST_F(HeadlessRuntimeTest, ATimerThatMayRestHoldsItsEventsWhileNoWindowIsOnScreen) {
  auto animation = Traced("A", 1);
  auto clock = Traced("C", 100);
  // Resting is opted into per timer; the clock timer does not ask for it and serves as the
  // contrast.
  animation->SetRestsWhileHidden(true);
  animation->SetEnabled(true);
  clock->SetEnabled(true);
  runtime.AdvanceMs(40);
  runtime.SetWindowsOnScreen(false);
  runtime.AdvanceMs(260);
  // The window goes at 40, before the animation's event at 48, so that one is held. The clock
  // timer's three events all come while nothing is on screen.
  EXPECT_EQ(fired, (std::vector<std::string>{"A@16", "A@32", "C@100", "C@200", "C@300"}));
  EXPECT_TRUE(animation->Enabled());
  // Being held is a state apart from being disabled, which is why Enabled above still says true.
  EXPECT_TRUE(dynamic_cast<HeadlessTimer&>(*animation).Held());

  fired.clear();
  runtime.SetWindowsOnScreen(true);
  runtime.AdvanceMs(40);
  // The period starts afresh when the window shows at 300, giving 316 and 332; the events missed
  // while hidden are not made up.
  EXPECT_EQ(fired, (std::vector<std::string>{"A@316", "A@332"}));

  // Disabled while held, it stays off when the window shows.
  fired.clear();
  // With the clock timer off, anything in the list below could only come from the animation.
  clock->SetEnabled(false);
  runtime.SetWindowsOnScreen(false);
  runtime.AdvanceMs(20);
  animation->SetEnabled(false);
  runtime.SetWindowsOnScreen(true);
  runtime.AdvanceMs(100);
  EXPECT_TRUE(fired.empty());
}

TEST_F(HeadlessRuntimeTest, FireNextTimerMovesTimeToTheNextDueEvent) {
  auto a = Traced("A", 700);
  EXPECT_FALSE(runtime.FireNextTimer()) << "no timer is enabled";
  a->SetEnabled(true);
  // Each call jumps straight to the next due time and delivers one event, so two calls reach 1400
  // without an AdvanceMs.
  EXPECT_TRUE(runtime.FireNextTimer());
  EXPECT_TRUE(runtime.FireNextTimer());
  EXPECT_EQ(fired, (std::vector<std::string>{"A@700", "A@1400"}));
  a->SetEnabled(false);
  EXPECT_FALSE(runtime.FireNextTimer());
}

TEST_F(HeadlessRuntimeTest, MessageBoxesTakeQueuedAnswersAndAnUnansweredBoxThrows) {
  std::unique_ptr<Form> form = runtime.CreateForm(Named("frmMain"), nullptr);
  runtime.QueueAnswer(Answer::No);
  runtime.QueueAnswer(Answer::Yes);
  bool modal_inside = false;
  // The hook runs while the box is open, before AskYesNo returns, which is the one moment when
  // ModalOpen can be seen as true.
  runtime.OnBox([&] { modal_inside = runtime.ModalOpen(); });
  EXPECT_EQ(runtime.AskYesNo(*form, "Again?", "Game Over"), Answer::No);
  EXPECT_TRUE(modal_inside);
  EXPECT_FALSE(runtime.ModalOpen());
  EXPECT_EQ(runtime.AskYesNo(*form, "Again?", "Game Over"), Answer::Yes);
  EXPECT_THROW(runtime.AskYesNo(*form, "Again?", "Game Over"), ScriptError);
  // The third box is recorded too, although it found no answer and threw.
  ASSERT_EQ(runtime.Boxes().size(), 3u);
  EXPECT_EQ(runtime.Boxes()[0].prompt, "Again?");
  EXPECT_EQ(runtime.Boxes()[0].title, "Game Over");
}

TEST_F(HeadlessRuntimeTest, KeysAreIgnoredWhileAMessageBoxIsOpen) {
  std::unique_ptr<Form> form = runtime.CreateForm(Named("frmMain"), nullptr);
  // This refers to the form that the pointer above owns, so it is valid only as long as that
  // pointer holds it.
  HeadlessForm& main = runtime.FormNamed("frmMain");
  std::vector<int> keys;
  main.OnKeyDown([&](int key, int) { keys.push_back(key); });
  runtime.QueueAnswer(Answer::Yes);
  // Pressed inside the box, Left must be dropped and not kept for later: the list ends up with
  // Right alone.
  runtime.OnBox([&] { main.PressKey(kKeyLeft); });
  runtime.AskYesNo(*form, "?", "Box");
  main.PressKey(kKeyRight);
  EXPECT_EQ(keys, (std::vector<int>{kKeyRight}));
}

TEST_F(HeadlessRuntimeTest, UnknownFormsAndControlsThrow) {
  std::unique_ptr<Form> form = runtime.CreateForm(Named("frmMain"), nullptr);
  EXPECT_THROW(runtime.FormNamed("frmOther"), ScriptError);
  EXPECT_THROW(form->GetLabel("lblNone"), NoSuchControl);
  EXPECT_THROW(form->GetPicture("Picture9"), NoSuchControl);
}

TEST_F(HeadlessRuntimeTest, ScriptedNumbersComeFirstThenTheClockSeededGenerator) {
  HeadlessRandom& random = runtime.Rng();
  random.Script({0.25f, 0.75f});
  // Reseeding with scripted numbers still waiting must not discard them; 0.25 is still the next
  // one.
  random.Randomize();
  EXPECT_EQ(random.Rnd(), 0.25f);
  EXPECT_EQ(random.Rnd(), 0.75f);
  // The script is used up, so this number comes from the generator and only its range can be
  // checked. It still counts as the third draw.
  const float next = random.Rnd();
  EXPECT_GE(next, 0.0f);
  EXPECT_LT(next, 1.0f);
  EXPECT_EQ(random.RndCount(), 3);
  EXPECT_EQ(random.RandomizeCount(), 1);
  EXPECT_EQ(random.ScriptLeft(), 0u);
}

TEST_F(HeadlessRuntimeTest, RefreshIsLoggedAndShowsTheBufferOfThatMoment) {
  FormLayout layout = Named("frmMain");
  layout.pictures.push_back(PictureLayout{"Picture1", {8, 8, 85, 160}, 2});
  std::unique_ptr<Form> form = runtime.CreateForm(layout, nullptr);
  HeadlessPictureBox& picture = runtime.FormNamed("frmMain").GetPicture("Picture1");
  std::vector<ColorRef> seen;
  // The pixel is copied out during the refresh, so the Clear that follows cannot change what was
  // seen.
  picture.OnRefresh([&](const Pixels& pixels) { seen.push_back(pixels.At(10, 10)); });
  picture.Box(10, 10, 10, 10, RGB(1, 2, 3));
  picture.Refresh();
  picture.Clear();
  picture.Refresh();
  EXPECT_EQ(seen, (std::vector<ColorRef>{RGB(1, 2, 3), HeadlessRuntime::kButtonFace}));
  EXPECT_EQ(picture.RefreshCount(), 2);
  EXPECT_EQ(runtime.Log(), (std::vector<std::string>{"Refresh Picture1", "Refresh Picture1"}));
}

}  // namespace
}  // namespace forms::headless
