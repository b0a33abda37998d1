// SPDX-License-Identifier: GPL-3.0-or-later
// The game's command line: --help, --version and Qt's own options; anything else is an error.
#pragma once

#include <cstdio>
#include <optional>

class QString;

namespace app {

inline constexpr int kExitUsage = 2;

// Decides --help, --version and unknown options before any window system is touched, so that
// they work without a display. Returns the exit code when the program is to end here.
std::optional<int> ReadCommandLine(int argc, char* argv[]);

// Text for the terminal, in the locale's encoding.
void Print(std::FILE* stream, const QString& text);

}  // namespace app
