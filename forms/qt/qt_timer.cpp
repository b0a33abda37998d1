// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/qt_timer.h"

#include <algorithm>

namespace forms::qt {

QtTimer::QtTimer(int interval_ms) : interval_(std::max(interval_ms, 1)) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &QtTimer::OnTimeout);
}

void QtTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled)
    timer_.start(interval_);
  else
    timer_.stop();
}

void QtTimer::SetInterval(int milliseconds) {
  interval_ = std::max(milliseconds, 1);
}

void QtTimer::OnTimeout() {
  // An event already on its way when the timer was disabled must not reach the game.
  if (!enabled_) return;
  RaiseTimer();
  if (enabled_ && !timer_.isActive()) timer_.start(interval_);
}

}  // namespace forms::qt
