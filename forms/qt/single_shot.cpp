// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/single_shot.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <utility>

#include <QSocketNotifier>

namespace forms::qt {

SingleShot::SingleShot(std::function<void()> on_time) : on_time_(std::move(on_time)) {
  fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error("no timerfd for a timer");
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    std::uint64_t expirations = 0;
    // Nothing to read: a stop or a restart came after the poll saw it due.
    if (read(fd_, &expirations, sizeof expirations) != sizeof expirations) return;
    Fire();
  });
}

SingleShot::~SingleShot() {
  notifier_.reset();
  close(fd_);
}

void SingleShot::Start(int milliseconds) {
  active_ = true;
  itimerspec wait{};
  wait.it_value.tv_sec = milliseconds / 1000;
  wait.it_value.tv_nsec = static_cast<long>(milliseconds % 1000) * 1'000'000L;
  if (milliseconds <= 0) wait.it_value.tv_nsec = 1;  // zero would disarm it
  // Arming anew also clears an expiry that has not been read yet.
  timerfd_settime(fd_, 0, &wait, nullptr);
}

void SingleShot::Stop() {
  active_ = false;
  const itimerspec disarm{};
  timerfd_settime(fd_, 0, &disarm, nullptr);
}

void SingleShot::Fire() {
  if (!active_) return;
  active_ = false;
  on_time_();
}

}  // namespace forms::qt
