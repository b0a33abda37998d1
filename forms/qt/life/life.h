// SPDX-License-Identifier: GPL-3.0-or-later
// The program's life on Qt, from main()'s first instruction to its last: signals from the start,
// room to start, the display opened with its screen, a lost display, and the way out. Every
// failure of the start is said in one plain line with status 1, in place of the abort, trap or
// hang it gives inside Qt and GLib. The close requests that end a running game are ProgramExit's
// (program_exit.h); the signals' own handler is in signals.h.
#pragma once

#include <memory>

#include <QApplication>

namespace forms::qt::life {

inline constexpr int kExitCannotStart = 1;
inline constexpr int kExitDisplayLost = 0;

// The first call in main(), named after the program whose lines it writes: from here on SIGTERM,
// SIGINT and SIGHUP end the process at once with status 0. Then, before anything of Qt, raises
// the soft limit of open files to the hard one and checks that the descriptors, threads and
// address space that Qt and the libraries under it will take can be had: without them GLib traps,
// Qt waits for ever for a thread that never started, or an allocation fails deep in a library.
// A start without them exits with status 1.
void Begin(const char* program_name);

// The application, on the platform and display that the arguments or the environment name, with
// at least one screen. Until Started(), a fatal message of Qt's or running out of memory ends the
// start with one line and status 1. From here on, losing the connection to the display ends the
// program with status 0 and one line, the same on X11 and Wayland. Qt keeps argc by reference,
// so it must outlive the application.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char* argv[]);

// The game's window is up: from now on Qt's messages take their usual way.
void Started();

// The last call in main(), once the event loop has returned: hides what is left on screen (on
// X11; on Wayland the closing connection takes the windows with it), sends what is buffered to the
// display server and to stdout and stderr, and ends the process with this status without waiting
// for Qt's teardown (the Wayland platform can hang in it for ever), with the leak check of a
// sanitizer build first.
[[noreturn]] void LeaveProgram(int status);

}  // namespace forms::qt::life
