// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGINT and SIGHUP end the program like a close request. The signal handler only
// writes a byte to a pipe; the event loop reads it and does the rest, so nothing unsafe runs
// inside the handler, and a signal during a blocking pause is handled when the pause is over.
#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QSocketNotifier>

namespace forms::qt {

class SignalExit final : public QObject {
 public:
  explicit SignalExit(std::function<void()> on_signal);
  // Gives the signals it took back their default action.
  ~SignalExit() override;
  SignalExit(const SignalExit&) = delete;
  SignalExit& operator=(const SignalExit&) = delete;

 private:
  void Read();

  std::function<void()> on_signal_;
  std::vector<int> handled_;
  int read_fd_ = -1;
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace forms::qt
