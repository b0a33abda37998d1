// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/life/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <stdexcept>

#include <QSocketNotifier>

namespace forms::qt {
namespace {

constexpr std::array kExitSignals = {SIGTERM, SIGINT, SIGHUP};

// What the signal handler reaches: a handler has no argument to take it by, so it is the file's
// one variable. The pipe is made once and kept for the life of the process, like the handler that
// writes to it, so that a handler running on another thread never writes to a descriptor that
// was closed and reused.
struct HandlerState {
  int read_fd = -1;
  int write_fd = -1;
  // True while a SignalExit waits for its first signal. Exchanged, so that of two signals
  // arriving at once on two threads only one is taken.
  std::atomic<bool> waiting{false};
};
HandlerState handler_state;
static_assert(std::atomic<bool>::is_always_lock_free, "used inside a signal handler");

extern "C" void OnExitSignal(int signal_number) {
  if (handler_state.waiting.exchange(false)) {
    const int saved_errno = errno;
    const char byte = static_cast<char>(signal_number);
    // A full pipe already holds a byte that ends the program, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = write(handler_state.write_fd, &byte, 1);
    errno = saved_errno;
    return;
  }
  _exit(0);
}

bool Ignored(int signal_number) {
  struct sigaction current = {};
  sigaction(signal_number, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

struct sigaction ExitAction() {
  struct sigaction action = {};
  action.sa_handler = &OnExitSignal;
  sigemptyset(&action.sa_mask);
  // Restarted calls keep a blocking pause whole; the pause ends before the byte is read.
  action.sa_flags = SA_RESTART;
  return action;
}

void DrainPipe() {
  char bytes[16];
  while (read(handler_state.read_fd, bytes, sizeof bytes) > 0) {
  }
}

// A write's EPIPE says it all; the signal itself has nothing to do.
extern "C" void OnBrokenPipe(int /*signal_number*/) {}

}  // namespace

void NoDeathByBrokenPipe() {
  if (Ignored(SIGPIPE)) return;
  struct sigaction action = {};
  action.sa_handler = &OnBrokenPipe;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &action, nullptr);
}

void EndAtOnceOnSignals() {
  const struct sigaction action = ExitAction();
  for (int signal_number : kExitSignals) {
    // A signal ignored from the start stays ignored, as nohup and a shell's background job ask.
    if (!Ignored(signal_number)) sigaction(signal_number, &action, nullptr);
  }
}

SignalExit::SignalExit(std::function<void()> on_signal) : on_signal_(std::move(on_signal)) {
  if (handler_state.read_fd < 0) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for signals");
    handler_state.read_fd = fds[0];
    handler_state.write_fd = fds[1];
  }
  DrainPipe();
  notifier_ = std::make_unique<QSocketNotifier>(handler_state.read_fd, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                   [this] { Read(); });
  const struct sigaction action = ExitAction();
  for (int signal_number : kExitSignals) {
    if (Ignored(signal_number)) continue;
    struct sigaction previous = {};
    sigaction(signal_number, &action, &previous);
    previous_.emplace_back(signal_number, previous);
  }
  handler_state.waiting = true;
}

SignalExit::~SignalExit() {
  handler_state.waiting = false;
  for (const auto& [signal_number, previous] : previous_)
    sigaction(signal_number, &previous, nullptr);
}

void SignalExit::Read() {
  DrainPipe();
  if (on_signal_) on_signal_();
}

}  // namespace forms::qt
