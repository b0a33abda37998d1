// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/window_exposure.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace forms::qt {

WindowExposure& WindowExposure::Instance() {
  static WindowExposure* instance = new WindowExposure;  // lives as long as the application
  return *instance;
}

namespace {

// Only a top-level window says whether the program is seen. A native child window keeps its own
// exposed flag, and Qt 6.4's X11 platform leaves it set while its top-level is unmapped: the child
// is still mapped, only no longer viewable. A window manager that keeps a minimised window mapped
// (for a preview) leaves even the top-level exposed, so its minimised state counts too.
bool OnScreen(const QWindow& window) {
  return window.parent() == nullptr && window.isExposed() &&
         !(window.windowStates() & Qt::WindowMinimized);
}

}  // namespace

bool WindowExposure::AnyWindowOnScreen() {
  // allWindows() hands out its list without the copying that topLevelWindows() costs at every
  // demo step; the test for a parent is cheaper.
  for (const QWindow* window : QGuiApplication::allWindows())
    if (OnScreen(*window)) return true;
  return false;
}

void WindowExposure::WaitForScreen(ScreenWaiter& waiter) {
  waiting_.insert(&waiter);
  Watch(true);
}

void WindowExposure::StopWaiting(ScreenWaiter& waiter) {
  waiting_.erase(&waiter);
  if (waiting_.empty()) Watch(false);
}

void WindowExposure::Watch(bool on) {
  if (on == watching_ || QCoreApplication::instance() == nullptr) return;
  watching_ = on;
  // An application-wide filter sees the expose events of every window, widgets' or not.
  if (on)
    QCoreApplication::instance()->installEventFilter(this);
  else
    QCoreApplication::instance()->removeEventFilter(this);
}

bool WindowExposure::eventFilter(QObject* watched, QEvent* event) {
  // A window comes back on screen with an expose event, or, if it stayed mapped while minimised,
  // with a change of its state; its flags are already up to date when either event is sent.
  if ((event->type() != QEvent::Expose && event->type() != QEvent::WindowStateChange) ||
      !watched->isWindowType() || !AnyWindowOnScreen())
    return false;
  std::set<ScreenWaiter*> waking;
  waking.swap(waiting_);
  Watch(false);
  for (ScreenWaiter* waiter : waking) waiter->WakeUp();
  return false;
}

}  // namespace forms::qt
