// SPDX-License-Identifier: GPL-3.0-or-later
// The program's life on Qt, from main()'s first instruction to its last: signals from the start,
// room to start, the display opened with its screen, what the start lends Qt through the
// environment, a lost display, and the way out. Every failure of the start is said in one plain
// line with status 1, in place of the abort, trap or hang it gives inside Qt and GLib.
//
// The files of this folder are two groups:
// - the start and the way out, which main() calls: this file, and what only life.cpp uses,
//   room_to_start.h, platform_choice.h, x_display_probe.h, compositor_frame.h,
//   environment_loan.h;
// - the program's life while the game runs, which the forms adapter uses: display.h (Wayland or
//   X11, and the game's own words with the X server), program_exit.h (the close requests that
//   end a running game), signals.h (the signals' own handler, which the start installs too).
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "forms/qt/life/display.h"
#include "forms/qt/life/environment_loan.h"

namespace forms::qt::life {

inline constexpr int kExitCannotStart = 1;
inline constexpr int kExitDisplayLost = 0;

// The start, made first in main() and kept for the life of the process (main() leaves through
// LeaveProgram, never by returning, once the display is open). There is one at a time.
class Start final {
 public:
  // From here on SIGTERM, SIGINT and SIGHUP end the process at once with status 0. Then, before
  // anything of Qt, checks the room to start (room_to_start.h): a start without it exits with
  // status 1. The program's name begins each line the start writes.
  explicit Start(const char* program_name);
  ~Start();
  Start(const Start&) = delete;
  Start& operator=(const Start&) = delete;

  // Sets an environment variable for Qt to read as the display opens or the first window is
  // made; Started() puts it back as it was, so that a program the game starts (the mail handler)
  // inherits the user's environment.
  void Lend(const char* variable, const QByteArray& value);

  // The application, on the platform and display that the arguments or the environment name, with
  // at least one screen. Until Started(), a fatal message of Qt's or running out of memory ends the
  // start with one line and status 1. From here on, losing the connection to the display ends the
  // program with status 0 and one line, the same on X11 and Wayland. Qt keeps argc by reference,
  // so it must outlive the application.
  std::unique_ptr<QApplication> OpenDisplay(int& argc, char* argv[]);

  // The game's window is up: what was lent is given back, and Qt's messages take their usual way.
  void Started();

  // The last call in main(), once the event loop has returned: hides what is left on screen (on
  // X11; on Wayland the closing connection takes the windows with it), sends what is buffered to
  // the display server and to stdout and stderr, and ends the process with this status without
  // waiting for Qt's teardown (the Wayland platform can hang in it for ever), with the leak check
  // of a sanitizer build first.
  [[noreturn]] void LeaveProgram(int status);

 private:
  enum class Phase {
    Opening,   // QApplication starts: Qt's messages wait, so that a fatal one can be replaced
    Starting,  // the game's window is made: a fatal message is a start that failed
    Running,
  };

  static void OnQtMessage(QtMsgType type, const QMessageLogContext& context,
                          const QString& message);
  static void OnDisplaySilent(int signal_number);
  static void OnOutOfMemory();
  static void OnTerminate();
  static void OnExit();

  [[noreturn]] void CannotStart(std::string_view what) const;
  bool ReportsLostDisplay(const QString& message) const;
  [[noreturn]] void LeaveForLostDisplay();
  void WriteLine(std::string_view text) const;

  const char* program_;
  // What QApplication gets; Qt keeps pointing into it for the life of the process.
  std::vector<std::string> arguments_;
  std::vector<char*> qt_argv_;
  std::string where_qt_looks_;
  // The line of a display that never answers, made before the alarm that writes it is set: a
  // signal handler may only write what is ready.
  char silent_line_[320] = {};
  std::size_t silent_length_ = 0;
  EnvironmentLoan loan_;
  x11::ConnectionWatch connection_;

  std::atomic<Phase> phase_{Phase::Opening};
  // Held while a message of the opening is handled, and while the opening ends: a fatal message
  // from one of Qt's event threads then either ends a start that failed before anything of the
  // opening is printed, or comes after the opening and is a lost display, never both.
  std::mutex opening_lock_;
  QStringList opening_messages_;
  std::atomic<bool> told_lost_{false};
  QtMessageHandler default_handler_ = nullptr;
  std::terminate_handler default_terminate_ = nullptr;
};

}  // namespace forms::qt::life
