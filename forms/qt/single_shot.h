// SPDX-License-Identifier: GPL-3.0-or-later
// A single-shot wake-up of the event loop after a number of milliseconds, exact to a few
// microseconds. Qt's own timers round their wait to whole milliseconds and come up to a
// millisecond late, which a 700 ms fall interval would show as 700.8 ms; this one waits on a
// timerfd instead.
#pragma once

#include <functional>
#include <memory>

#include <QObject>

class QSocketNotifier;

namespace forms::qt {

class SingleShot final : public QObject {
 public:
  explicit SingleShot(std::function<void()> on_time);
  ~SingleShot() override;

  // Restarts the wait from now; an earlier start that has not come due is forgotten.
  void Start(int milliseconds);
  void Stop();
  bool Active() const { return active_; }

 private:
  void Fire();

  std::function<void()> on_time_;
  bool active_ = false;
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace forms::qt
