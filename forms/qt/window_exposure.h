// SPDX-License-Identifier: GPL-3.0-or-later
// Whether any window of the program is on screen, and a wake-up for what waits until one is.
#pragma once

#include <functional>
#include <map>

#include <QObject>

namespace forms::qt {

class WindowExposure final : public QObject {
 public:
  static WindowExposure& Instance();

  // True while the window system shows at least one of the program's top-level windows: exposed
  // (so not hidden, not unmapped) and not minimised, whatever native child windows exist.
  static bool AnyWindowOnScreen();

  // Runs the wake-up once, when a window of the program is next exposed. One wake-up per owner;
  // the watch costs nothing while nobody waits.
  void WaitForScreen(const void* owner, std::function<void()> wake_up);
  void StopWaiting(const void* owner);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  WindowExposure() = default;
  void Watch(bool on);

  std::map<const void*, std::function<void()>> waiting_;
  bool watching_ = false;
};

}  // namespace forms::qt
