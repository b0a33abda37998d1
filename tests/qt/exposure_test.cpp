// SPDX-License-Identifier: GPL-3.0-or-later
// A timer that may rest holds its events while no window of the program is on screen: on screen
// means a top-level window that is exposed and not minimised, whatever native child windows
// exist; once a window is exposed again, its next event comes a frame later, not at once.
#include <gtest/gtest.h>

#include <QDialog>
#include <QEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QRegion>
#include <QTest>
#include <QWindow>

#include <functional>
#include <ostream>

#include "forms/qt/qt_runtime.h"
#include "forms/qt/qt_timer.h"
#include "tests/qt/event_run.h"
#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

bool AnyChildWindowExposed() {
  for (const QWindow* window : QGuiApplication::allWindows())
    if (window->parent() != nullptr && window->isExposed()) return true;
  return false;
}

// A way for the game window to leave the screen and come back. Offscreen, a window's exposure
// follows its visibility, so "shown but not exposed" is reached through a minimised window that
// stays exposed (and gets an expose event while minimised) and a native child that stays exposed
// behind its hidden top-level (what X11 does behind an unmapped one); the end-to-end test unmaps a
// real window.
struct OffScreenCase {
  const char* name;
  std::function<void(QtForm&)> leave;
  // Checked once the window has left: what tells this case apart from a plain hide.
  std::function<void(QtForm&)> check_left;
  std::function<void(QtForm&)> come_back;
  // Sent while it is off screen, if anything: what must not wake the resting timer.
  std::function<void(QtForm&)> while_off = {};
};

const OffScreenCase kOffScreenCases[] = {
    {"Hidden", [](QtForm& main) { main.Window()->hide(); }, [](QtForm&) {},
     [](QtForm& main) { testing::ShowActive(main); }},
    {"MinimisedWhileStillExposed", [](QtForm& main) { main.Window()->showMinimized(); },
     [](QtForm& main) {
       ASSERT_TRUE(main.Window()->isVisible());
       ASSERT_TRUE(main.Window()->windowHandle()->isExposed());
     },
     [](QtForm& main) { main.Window()->showNormal(); },
     // What a window manager that shows minimised windows in a preview sends them: an expose
     // event that brings nothing back on screen.
     [](QtForm& main) {
       QExposeEvent expose(QRegion(0, 0, 10, 10));
       QCoreApplication::sendEvent(main.Window()->windowHandle(), &expose);
     }},
    {"HiddenWhileANativeChildStaysExposed",
     [](QtForm& main) {
       main.GetButton("cmdFocus").Widget()->winId();
       ASSERT_TRUE(QTest::qWaitFor(AnyChildWindowExposed, 5000));
       main.Window()->hide();
     },
     [](QtForm&) { ASSERT_TRUE(AnyChildWindowExposed()); },
     [](QtForm& main) { testing::ShowActive(main); }},
};

void PrintTo(const OffScreenCase& way, std::ostream* out) {
  *out << way.name;
}

class RestingTimer : public ::testing::TestWithParam<OffScreenCase> {};

TEST_P(RestingTimer, HoldsItsEventsWhileNoWindowIsOnScreenAndResumesWhenOneIs) {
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return steps >= 2; }, 5000)) << "on screen, it must step";

  GetParam().leave(main);
  auto& held = dynamic_cast<QtTimer&>(*animation);
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.Held(); }, 5000)) << "it never came to rest";
  GetParam().check_left(main);
  const int steps_held = steps;
  const int ticks_held = ticks;
  if (GetParam().while_off) GetParam().while_off(main);
  ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= ticks_held + 3; }, 5000))
      << "a timer that may not rest stopped with the window";
  EXPECT_EQ(steps, steps_held) << "the resting timer stepped while off screen";
  EXPECT_TRUE(animation->Enabled());

  GetParam().come_back(main);
  EXPECT_TRUE(QTest::qWaitFor([&] { return steps >= steps_held + 2; }, 5000))
      << "it did not resume when the window came back";
  EXPECT_FALSE(held.Held());
}

INSTANTIATE_TEST_SUITE_P(WaysOffScreen, RestingTimer, ::testing::ValuesIn(kOffScreenCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Stamps the moment the window's expose event arrives, before the run time's own watch sees it.
class ExposeStamp final : public QObject {
 public:
  explicit ExposeStamp(QWindow* window) : window_(window) { qApp->installEventFilter(this); }
  ~ExposeStamp() override { qApp->removeEventFilter(this); }
  long long at() const { return at_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed() && at_ == 0)
      at_ = testing::SteadyNs();
    return false;
  }

 private:
  QWindow* window_;
  long long at_ = 0;
};

TEST(RestingTimerTiming, TheNextEventComesOneFrameAfterTheWindowIsExposedAgainNotAtOnce) {
  QtRuntime runtime;
  auto form = runtime.CreateForm(testing::MainLayout(), nullptr);
  QtForm& main = testing::AsQt(*form);
  testing::ShowActive(main);
  auto animation = runtime.CreateTimer(1);
  animation->SetRestsWhileHidden(true);
  testing::EventRun run;
  long long stepped_at = 0;
  animation->OnTimer([&] {
    stepped_at = testing::SteadyNs();
    run.Quit();
  });
  animation->SetEnabled(true);
  ASSERT_TRUE(run.Until(5000));
  main.Window()->hide();
  auto& held = dynamic_cast<QtTimer&>(*animation);
  ASSERT_TRUE(QTest::qWaitFor([&] { return held.Held(); }, 5000));

  // Installed after the run time's watch, so it sees the expose event first.
  ExposeStamp exposed(main.Window()->windowHandle());
  stepped_at = 0;
  main.Window()->show();
  ASSERT_TRUE(run.Until(5000)) << "it did not resume when the window showed";
  ASSERT_NE(exposed.at(), 0) << "no expose event came";
  EXPECT_GE(stepped_at - exposed.at(), kTimerResolutionMs * 1'000'000LL)
      << "the step came less than a frame after the window was exposed";
}

// Asking a dialog for its window handle, to centre its frame on its owner, must not turn the
// owner's widgets into native windows: each would need its own care to count as hidden, and costs
// a window on the server.
TEST(NativeWindows, ADialogShownModallyLeavesItsOwnerWithoutNativeChildWindows) {
  QtRuntime runtime;
  auto main_form = runtime.CreateForm(testing::MainLayout(), nullptr);
  QtForm& main = testing::AsQt(*main_form);
  auto dialog_form = runtime.CreateForm(testing::DialogLayout(), &main);
  QtForm& dialog = testing::AsQt(*dialog_form);
  testing::ShowActive(main);
  testing::OnNextModal<QDialog>([&](QDialog&) { dialog.Hide(); });
  dialog.ShowModal();
  for (const QWindow* window : QGuiApplication::allWindows())
    EXPECT_EQ(window->parent(), nullptr) << window->objectName().toStdString() << " is native";
}

}  // namespace
}  // namespace forms::qt
