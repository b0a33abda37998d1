// SPDX-License-Identifier: GPL-3.0-or-later
// Opens Qt's window system without the abort Qt makes of a missing display.
#pragma once

#include <memory>

#include <QApplication>

namespace app {

inline constexpr int kExitNoDisplay = 1;

// The application, on the display the environment names. Without a reachable window system Qt
// would abort with a fatal message; this says so in one plain line and exits with code 1.
// Qt keeps argc by reference, so it must outlive the application.
std::unique_ptr<QApplication> OpenDisplay(int& argc, char* argv[]);

}  // namespace app
