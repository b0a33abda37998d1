// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/signal_exit.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <utility>

namespace forms::qt {
namespace {

constexpr std::array kExitSignals = {SIGTERM, SIGINT, SIGHUP};

// The pipe's write end, the one thing the handler touches.
volatile std::sig_atomic_t write_fd = -1;

extern "C" void WriteSignalByte(int signal_number) {
  const int saved_errno = errno;
  const char byte = static_cast<char>(signal_number);
  // A full pipe already holds a byte that ends the program, so a failed write loses nothing.
  [[maybe_unused]] const ssize_t written = write(write_fd, &byte, 1);
  errno = saved_errno;
}

bool Ignored(int signal_number) {
  struct sigaction current = {};
  sigaction(signal_number, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

void SetHandler(int signal_number, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

SignalExit::SignalExit(std::function<void()> on_signal) : on_signal_(std::move(on_signal)) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("no pipe for signals");
  read_fd_ = fds[0];
  write_fd = fds[1];
  notifier_ = new QSocketNotifier(read_fd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SignalExit::Read);
  for (int signal_number : kExitSignals) {
    // A signal ignored from the start stays ignored, as nohup and a shell's background job ask.
    if (Ignored(signal_number)) continue;
    // Restarted calls keep a blocking pause whole. A second signal, once the first has been
    // taken, has its default action, so a program that hangs on its way out can still be stopped.
    SetHandler(signal_number, &WriteSignalByte, SA_RESTART | SA_RESETHAND);
    handled_.push_back(signal_number);
  }
}

SignalExit::~SignalExit() {
  for (int signal_number : handled_) SetHandler(signal_number, SIG_DFL, 0);
  const int fd = write_fd;
  write_fd = -1;
  close(fd);
  close(read_fd_);
}

void SignalExit::Read() {
  char bytes[16];
  while (read(read_fd_, bytes, sizeof bytes) > 0) {
  }
  if (on_signal_) on_signal_();
}

}  // namespace forms::qt
