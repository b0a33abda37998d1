// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/qt_timer.h"

#include <algorithm>

#include "forms/qt/qt_picture_box.h"
#include "forms/qt/window_exposure.h"

namespace forms::qt {

QtTimer::QtTimer(int interval_ms) : interval_(std::max(interval_ms, 1)) {}

QtTimer::~QtTimer() {
  Release();
}

void QtTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled) {
    Start();
  } else {
    timer_.Stop();
    Release();
  }
}

void QtTimer::SetInterval(int milliseconds) {
  interval_ = std::max(milliseconds, 1);
}

void QtTimer::Start() {
  timer_.Start(DeliveryIntervalMs(interval_));
}

void QtTimer::Release() {
  if (!held_) return;
  held_ = false;
  WindowExposure::Instance().StopWaiting(*this);
}

void QtTimer::WakeUp() {
  held_ = false;
  if (enabled_ && !timer_.Active()) Start();
}

void QtTimer::OnTimeout() {
  // An event already on its way when the timer was disabled must not reach the game.
  if (!enabled_) return;
  if (RestsWhileHidden() && !WindowExposure::AnyWindowOnScreen()) {
    // No timer runs while resting, so an unseen demo wakes nobody until a window shows.
    held_ = true;
    WindowExposure::Instance().WaitForScreen(*this);
    return;
  }
  {
    const QtPictureBox::TimerTurn turn;
    RaiseTimer();
  }
  if (enabled_ && !timer_.Active()) Start();
}

}  // namespace forms::qt
