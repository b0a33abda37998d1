// SPDX-License-Identifier: GPL-3.0-or-later
// The game's command line: --help, --version, --zoom and Qt's own options; anything else is an
// error.
#pragma once

#include <cstdio>
#include <optional>

class QString;

namespace app {

inline constexpr int kExitUsage = 2;

inline constexpr double kMinZoom = 1.0;
inline constexpr double kMaxZoom = 4.0;

// Decides --help, --version, --zoom and unknown options before any window system is touched, so
// that they work without a display. Returns the exit code when the program is to end here.
// A valid --zoom FACTOR multiplies the scale factor of the display about to open
// (QT_SCALE_FACTOR), so the game's windows grow exactly as on a desktop scaled by that factor.
std::optional<int> ReadCommandLine(int argc, char* argv[]);

// Once the display is open: puts QT_SCALE_FACTOR back as it was, so that a program the game
// starts (the mail handler) does not open zoomed.
void RestoreScaleEnvironment();

// Text for the terminal, in the locale's encoding.
void Print(std::FILE* stream, const QString& text);

}  // namespace app
