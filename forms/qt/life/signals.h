// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGINT and SIGHUP end the program from the first instruction of main() to its last.
// While the game runs, the first one ends it like a close request: the handler only writes a
// byte to a pipe, and the event loop reads it and does the rest, so nothing unsafe runs inside
// the handler, and a signal during a blocking pause is handled when the pause is over. At any
// other moment (a start that hangs inside a library, the way out after the event loop) and for a
// second signal, the handler ends the process at once with status 0: nothing is open that could
// be saved, and a program that hangs can still be stopped.
#pragma once

#include <signal.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace forms::qt {

// The first call in main(): from here on SIGTERM, SIGINT and SIGHUP end the process at once with
// status 0, also while a library hangs the start. While a SignalExit lives, the first of them
// calls its handler from the event loop instead.
void EndAtOnceOnSignals();

// From here on a write to a connection whose other end has gone (the X server) fails with EPIPE,
// which Qt's platform reads as a lost display (the one line, status 0), instead of SIGPIPE ending
// the process with no word. A handler that does nothing rather than SIG_IGN, which a program the
// game starts (the mail handler) would inherit; a SIGPIPE ignored from the start stays ignored.
void NoDeathByBrokenPipe();

class SignalExit final {
 public:
  // While it lives, the first signal calls on_signal from the event loop.
  explicit SignalExit(std::function<void()> on_signal);
  // Gives the signals back the action they had before.
  ~SignalExit();
  SignalExit(const SignalExit&) = delete;
  SignalExit& operator=(const SignalExit&) = delete;

 private:
  void Read();

  std::function<void()> on_signal_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::vector<std::pair<int, struct sigaction>> previous_;
};

}  // namespace forms::qt
