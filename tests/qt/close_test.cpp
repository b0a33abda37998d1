// SPDX-License-Identifier: GPL-3.0-or-later
// The end of the program on the Qt run time: closing the first form or one of the three signals
// leaves the application's event loop with status 0, also from inside a box or a modal dialog,
// which then give no answer; outside the event loop's watch, and at a second signal, a signal
// ends the process at once with status 0. (The window manager's close request and the window
// destroyed from outside need a real X server; the end-to-end run covers those.)
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include "forms/qt/life/signals.h"
#include "forms/qt/qt_runtime.h"
#include "test_forms.h"

namespace forms::qt {
namespace {

using testing::AsQt;
using testing::DialogLayout;
using testing::MainLayout;
using testing::OnNextModal;
using testing::ShowActive;

// InsideSleep: the request comes while a handler runs on to a pause, as in a row flash.
enum class Where { BetweenEvents, InsideBox, InsideDialog, InsideSleep };

struct EndCase {
  const char* name;
  int signal_number;  // 0: the first form is closed instead
  Where where;
};

const std::vector<EndCase> kEndCases = {
    {"CloseBetweenEvents", 0, Where::BetweenEvents},
    {"CloseInsideBox", 0, Where::InsideBox},
    {"CloseInsideDialog", 0, Where::InsideDialog},
    {"TermBetweenEvents", SIGTERM, Where::BetweenEvents},
    {"TermInsideBox", SIGTERM, Where::InsideBox},
    {"IntInsideDialog", SIGINT, Where::InsideDialog},
    {"HupInsideBox", SIGHUP, Where::InsideBox},
    {"TermBeforeAPause", SIGTERM, Where::InsideSleep},
};

class EndTable : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndTable, LeavesTheEventLoopWithStatusZeroAndNoAnswer) {
  const EndCase& c = GetParam();
  QtRuntime runtime;
  runtime.EndOnSignals();
  auto main_form = runtime.CreateForm(MainLayout(), nullptr);
  auto dialog = runtime.CreateForm(DialogLayout(), main_form.get());
  main_form->Show();

  auto end = [&] {
    if (c.signal_number == 0)
      main_form->Close();
    else
      std::raise(c.signal_number);
  };
  std::vector<std::string> trace;
  auto timer = runtime.CreateTimer(1);
  timer->OnTimer([&] {
    timer->SetEnabled(false);
    trace.push_back("opens");
    if (c.where == Where::InsideBox) {
      OnNextModal<QMessageBox>([&](QMessageBox&) { end(); });
      runtime.AskYesNo(*main_form, "Stop current game ?", "Stop Game");
    } else if (c.where == Where::InsideDialog) {
      OnNextModal<QDialog>([&](QDialog&) { end(); });
      dialog->ShowModal();
    } else if (c.where == Where::InsideSleep) {
      end();
      runtime.Sleep(20);
    } else {
      QTimer::singleShot(0, end);
    }
    // Only a handler that opened no box or dialog gets this far.
    trace.push_back("answered");
  });
  timer->SetEnabled(true);

  // Only for a failure: a loop that does not end would hang the suite.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  watchdog.start(10000);
  EXPECT_EQ(QApplication::exec(), 0);
  watchdog.stop();

  EXPECT_TRUE(runtime.Ending());
  const bool runs_to_its_end = c.where == Where::BetweenEvents || c.where == Where::InsideSleep;
  const std::vector<std::string> expected = runs_to_its_end
                                                ? std::vector<std::string>{"opens", "answered"}
                                                : std::vector<std::string>{"opens"};
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_FALSE(dialog->Visible());
}

INSTANTIATE_TEST_SUITE_P(Ends, EndTable, ::testing::ValuesIn(kEndCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Once the end is on its way, a handler that runs on cannot open a box or the dialog any more.
TEST(ProgramEnd, NoBoxOrDialogOpensOnceTheEndIsRequested) {
  QtRuntime runtime;
  auto main_form = runtime.CreateForm(MainLayout(), nullptr);
  auto dialog = runtime.CreateForm(DialogLayout(), main_form.get());
  main_form->Show();
  main_form->Close();
  EXPECT_TRUE(runtime.Ending());
  EXPECT_THROW(runtime.AskYesNo(*main_form, "?", "New Game"), ProgramEnding);
  EXPECT_THROW(dialog->ShowModal(), ProgramEnding);
  EXPECT_FALSE(dialog->Visible());
  // The exit asked for outside a loop must not end the next test's loops: one loop takes it.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  EXPECT_EQ(QApplication::exec(), 0);
}

// Where the event loop cannot take a signal, the process ends in the handler: before the loop
// runs (a start that hangs inside a library), after it (the way out), and at a second signal
// once the first was taken (a program that hangs while it ends).
enum class Moment { BeforeTheLoop, SecondSignal, OnTheWayOut };

struct AtOnceCase {
  const char* name;
  int signal_number;
  Moment moment;
};

const std::vector<AtOnceCase> kAtOnceCases = {
    {"TermBeforeTheLoop", SIGTERM, Moment::BeforeTheLoop},
    {"HupBeforeTheLoop", SIGHUP, Moment::BeforeTheLoop},
    {"SecondTerm", SIGTERM, Moment::SecondSignal},
    {"SecondInt", SIGINT, Moment::SecondSignal},
    {"IntOnTheWayOut", SIGINT, Moment::OnTheWayOut},
};

class AtOnceTable : public ::testing::TestWithParam<AtOnceCase> {};

void RaiseAt(const AtOnceCase& c) {
  EndAtOnceOnSignals();
  if (c.moment == Moment::BeforeTheLoop) {
    std::raise(c.signal_number);
  } else if (c.moment == Moment::SecondSignal) {
    QtRuntime runtime;
    runtime.EndOnSignals();
    std::raise(c.signal_number);
    // Taken, so the end is on its way through the event loop, which this test never runs.
    if (runtime.Ending()) std::_Exit(3);
    std::raise(c.signal_number);
  } else {
    {
      QtRuntime runtime;
      runtime.EndOnSignals();
    }
    std::raise(c.signal_number);
  }
  // Still here: the signal did not end the process.
  std::_Exit(4);
}

TEST_P(AtOnceTable, EndsTheProcessWithStatusZero) {
  // A fresh process for each case: the Qt threads of this one must not be forked.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RaiseAt(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Signals, AtOnceTable, ::testing::ValuesIn(kAtOnceCases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Started under nohup, the program must outlive the hangup.
TEST(ProgramEnd, ASignalIgnoredFromTheStartStaysIgnored) {
  std::signal(SIGHUP, SIG_IGN);
  {
    QtRuntime runtime;
    runtime.EndOnSignals();
    std::raise(SIGHUP);
    QCoreApplication::processEvents();
    EXPECT_FALSE(runtime.Ending());
  }
  std::signal(SIGHUP, SIG_DFL);
}

// The close request ends the program but leaves the window to the process's end: the Wayland
// platform delivers a compositor's close from inside a paint that waits for a buffer, and a window
// closed there would lose its platform window under that paint. The close here comes the same way,
// from inside a paint, and the paint after it must still find its window.
TEST(ProgramEnd, AClosedGameWindowKeepsItsPlatformWindowUntilTheProcessLeaves) {
  QtRuntime runtime;
  auto main_form = runtime.CreateForm(MainLayout(), nullptr);
  ShowActive(AsQt(*main_form));
  QWidget* window = AsQt(*main_form).Window();
  QWindow* handle = window->windowHandle();
  ASSERT_NE(handle, nullptr);
  struct CloseInsideAPaint : QObject {
    QWindow* handle = nullptr;
    bool closed = false;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint && !closed) {
        closed = true;
        handle->close();  // what the platform does with the compositor's request
      }
      return false;
    }
  } paint;
  paint.handle = handle;
  window->installEventFilter(&paint);
  window->repaint();
  const bool closed_inside_a_paint = paint.closed;
  ASSERT_TRUE(closed_inside_a_paint);
  EXPECT_TRUE(runtime.Ending());
  EXPECT_TRUE(window->isVisible());
  EXPECT_NE(handle->handle(), nullptr);
  window->repaint();  // a paint that runs on after the request
  EXPECT_NE(handle->handle(), nullptr);
}

// A second close request, while the program is already ending (a player who clicks the close box
// again, a compositor that repeats itself), is refused like the first: a close let through would
// take the window down under the platform before the process leaves.
TEST(ProgramEnd, ASecondCloseRequestLeavesTheWindowAlone) {
  QtRuntime runtime;
  auto main_form = runtime.CreateForm(MainLayout(), nullptr);
  ShowActive(AsQt(*main_form));
  QWidget* window = AsQt(*main_form).Window();
  QWindow* handle = window->windowHandle();
  ASSERT_NE(handle, nullptr);
  handle->close();
  ASSERT_TRUE(runtime.Ending());
  handle->close();
  EXPECT_TRUE(window->isVisible());
  EXPECT_NE(handle->handle(), nullptr);
}

// Closing a dialog (it has no close box; only the game hides it) does not end the program.
TEST(ProgramEnd, OnlyTheFirstFormEndsTheProgram) {
  QtRuntime runtime;
  auto main_form = runtime.CreateForm(MainLayout(), nullptr);
  auto dialog = runtime.CreateForm(DialogLayout(), main_form.get());
  main_form->Show();
  dialog->Show();
  dialog->Close();
  AsQt(*dialog).Window()->close();
  EXPECT_FALSE(runtime.Ending());
}

}  // namespace
}  // namespace forms::qt
