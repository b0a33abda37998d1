// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/single_shot.h"

#include <cstdint>
#include <utility>

#include <QSocketNotifier>

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace forms::qt {

SingleShot::SingleShot(std::function<void()> on_time) : on_time_(std::move(on_time)) {
#ifdef __linux__
  fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
#endif
  if (fd_ >= 0) {
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
#ifdef __linux__
      std::uint64_t expirations = 0;
      // Nothing to read: a stop or a restart came after the poll saw it due.
      if (read(fd_, &expirations, sizeof expirations) != sizeof expirations) return;
#endif
      Fire();
    });
  } else {
    fallback_.setSingleShot(true);
    fallback_.setTimerType(Qt::PreciseTimer);
    connect(&fallback_, &QTimer::timeout, this, &SingleShot::Fire);
  }
}

SingleShot::~SingleShot() {
  notifier_.reset();
#ifdef __linux__
  if (fd_ >= 0) close(fd_);
#endif
}

void SingleShot::Start(int milliseconds) {
  active_ = true;
#ifdef __linux__
  if (fd_ >= 0) {
    itimerspec wait{};
    wait.it_value.tv_sec = milliseconds / 1000;
    wait.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1'000'000L;
    if (milliseconds <= 0) wait.it_value.tv_nsec = 1;  // zero would disarm it
    // Arming anew also clears an expiry that has not been read yet.
    timerfd_settime(fd_, 0, &wait, nullptr);
    return;
  }
#endif
  fallback_.start(milliseconds);
}

void SingleShot::Stop() {
  active_ = false;
#ifdef __linux__
  if (fd_ >= 0) {
    const itimerspec disarm{};
    timerfd_settime(fd_, 0, &disarm, nullptr);
    return;
  }
#endif
  fallback_.stop();
}

void SingleShot::Fire() {
  if (!active_) return;
  active_ = false;
  on_time_();
}

}  // namespace forms::qt
