// SPDX-License-Identifier: GPL-3.0-or-later
// Running the event loop for a test that times events: each event is handled as it comes due,
// where QTest::qWaitFor sleeps 10 ms between its rounds and so puts every event on a 10 ms grid.
#pragma once

#include <chrono>

#include <QEventLoop>
#include <QTimer>

namespace forms::qt::testing {

// Nanoseconds of the steady clock, for stamping events where they happen.
inline long long SteadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

class EventRun {
 public:
  EventRun() {
    give_up_.setSingleShot(true);
    QObject::connect(&give_up_, &QTimer::timeout, &loop_, [this] { loop_.exit(1); });
  }

  // Runs until Quit(), at once if it came before; false if the time ran out first.
  bool Until(int timeout_ms) {
    if (!quit_) {
      give_up_.start(timeout_ms);
      quit_ = loop_.exec() == 0;
      give_up_.stop();
    }
    const bool quit = quit_;
    quit_ = false;
    return quit;
  }
  void Quit() {
    quit_ = true;
    loop_.exit(0);
  }

 private:
  QEventLoop loop_;
  QTimer give_up_;
  bool quit_ = false;
};

}  // namespace forms::qt::testing
