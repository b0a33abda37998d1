// SPDX-License-Identifier: GPL-3.0-or-later
// What the start needs from the system, and opening Qt's window system, each failure said in one
// plain line with status 1 in place of the abort, trap or hang it gives inside Qt and GLib.
#pragma once

#include <memory>

#include <QApplication>

namespace app {

inline constexpr int kExitCannotStart = 1;

// Before anything of Qt: raises the soft limit of open files to the hard one, then checks that
// the descriptors and threads Qt and the libraries under it will take can be had. Without them
// GLib traps and Qt waits for ever for a thread that never started; this exits with code 1.
void CheckRoomToStart();

// The application, on the display the environment names. Without a reachable window system Qt
// would abort with a fatal message; this says so in one plain line and exits with code 1.
// Qt keeps argc by reference, so it must outlive the application.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char* argv[]);

}  // namespace app
