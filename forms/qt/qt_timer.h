// SPDX-License-Identifier: GPL-3.0-or-later
// A game timer on a precise Qt timer.
#pragma once

#include <QObject>
#include <QTimer>

#include "forms/forms.h"

namespace forms::qt {

class QtTimer final : public QObject, public Timer {
 public:
  explicit QtTimer(int interval_ms);

  void SetEnabled(bool enabled) override;
  bool Enabled() const override { return enabled_; }
  void SetInterval(int milliseconds) override;
  int Interval() const override { return interval_; }

 private:
  void OnTimeout();

  // Single-shot and restarted after each handler, so the next event comes one interval after the
  // handler ended (it may have slept) and a new interval applies from the next event.
  QTimer timer_;
  bool enabled_ = false;
  int interval_;
};

}  // namespace forms::qt
