// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/window_exposure.h"

#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace forms::qt {

WindowExposure& WindowExposure::Instance() {
  static WindowExposure* instance = new WindowExposure;  // lives as long as the application
  return *instance;
}

bool WindowExposure::AnyWindowOnScreen() {
  // Every window, not just top-level ones: a shown child implies a shown parent, and this list
  // comes without the copying that filtering for top-level windows costs at every demo step.
  for (const QWindow* window : QGuiApplication::allWindows())
    if (window->isExposed()) return true;
  return false;
}

void WindowExposure::WaitForScreen(const void* owner, std::function<void()> wake_up) {
  waiting_[owner] = std::move(wake_up);
  Watch(true);
}

void WindowExposure::StopWaiting(const void* owner) {
  waiting_.erase(owner);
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
  // The window's exposed flag is already up to date when its expose event is sent.
  if (event->type() != QEvent::Expose || !watched->isWindowType() ||
      !static_cast<QWindow*>(watched)->isExposed())
    return false;
  std::map<const void*, std::function<void()>> waking;
  waking.swap(waiting_);
  Watch(false);
  for (auto& [owner, wake_up] : waking) wake_up();
  return false;
}

}  // namespace forms::qt
