// SPDX-License-Identifier: GPL-3.0-or-later
// Whether any window of the program is on screen, and a wake-up for what waits until one is.
#pragma once

#include <set>

#include <QObject>

namespace forms::qt {

class QtTimer;

class WindowExposure final : public QObject {
 public:
  static WindowExposure& Instance();

  // True while the window system shows at least one of the program's top-level windows: exposed
  // (so not hidden, not unmapped) and not minimised, whatever native child windows exist.
  static bool AnyWindowOnScreen();

  // Wakes the resting timer once, when a window of the program is next exposed; the watch costs
  // nothing while no timer rests.
  void WaitForScreen(QtTimer& timer);
  void StopWaiting(QtTimer& timer);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WindowExposure() = default;
  void Watch(bool on);

  std::set<QtTimer*> waiting_;
  bool watching_ = false;
};

}  // namespace forms::qt
