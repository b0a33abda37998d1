// SPDX-License-Identifier: GPL-3.0-or-later
// Whether any window of the program is on screen, and a wake-up for what waits until one is.
#pragma once

#include <set>

#include <QObject>

namespace forms::qt {

// What waits for a window of the program to be on screen again (a resting timer), woken once.
class ScreenWaiter {
 public:
  virtual ~ScreenWaiter() = default;
  virtual void WakeUp() = 0;
};

class WindowExposure final : public QObject {
 public:
  static WindowExposure& Instance();

  // True while the window system shows at least one of the program's top-level windows: exposed
  // (so not hidden, not unmapped) and not minimised, whatever native child windows exist.
  static bool AnyWindowOnScreen();

  // Wakes the waiter once, when a window of the program is next exposed; the watch costs nothing
  // while nothing waits.
  void WaitForScreen(ScreenWaiter& waiter);
  void StopWaiting(ScreenWaiter& waiter);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WindowExposure() = default;
  void Watch(bool on);

  std::set<ScreenWaiter*> waiting_;
  bool watching_ = false;
};

}  // namespace forms::qt
