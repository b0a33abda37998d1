// SPDX-License-Identifier: GPL-3.0-or-later
// A game timer on an exact single-shot wake-up, paced to the forms layer's timer resolution.
#pragma once

#include <QObject>

#include "forms/forms.h"
#include "forms/qt/single_shot.h"
#include "forms/qt/window_exposure.h"

namespace forms::qt {

class QtTimer final : public QObject, public Timer, public ScreenWaiter {
 public:
  explicit QtTimer(int interval_ms);
  ~QtTimer() override;

  void SetEnabled(bool enabled) override;
  bool Enabled() const override { return enabled_; }
  void SetInterval(int milliseconds) override;
  int Interval() const override { return interval_; }

  // Enabled, but resting until a window of the program shows again.
  bool Held() const { return held_; }
  // A window of the program shows again: a resting timer goes on one interval from now.
  void WakeUp() override;

 private:
  void OnTimeout();
  void Start();
  void Release();

  // Single-shot and restarted after each handler, so the next event comes one period after the
  // handler ended (it may have slept) and a new interval applies from the next event.
  SingleShot timer_{[this] { OnTimeout(); }};
  bool enabled_ = false;
  bool held_ = false;
  int interval_;
};

}  // namespace forms::qt
