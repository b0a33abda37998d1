// SPDX-License-Identifier: GPL-3.0-or-later
// The game's command line: --help, --version, --zoom and Qt's own options; anything else is an
// error.
#pragma once

#include <cstdio>
#include <optional>

#include <QByteArray>

class QString;

namespace app {

inline constexpr int kExitUsage = 2;

inline constexpr double kMinZoom = 1.0;
inline constexpr double kMaxZoom = 4.0;

// The smallest scale factor the environment may set: no desktop scales below half, and there the
// window's text is four pixels high already.
inline constexpr double kMinScaleFactor = 0.5;
// The largest screens made (8K): a window larger than this is seen by no one, and its first paint
// takes seconds during which even a signal waits. The game window's client area, 234 by 176
// pixels, fits up to a factor of 24.5.
inline constexpr int kLargestScreenWidth = 7680;
inline constexpr int kLargestScreenHeight = 4320;

// Qt's variable for the scale factor of the display about to open, read once as it opens.
inline constexpr char kScaleVariable[] = "QT_SCALE_FACTOR";

struct CommandLine {
  std::optional<int> exit_code;  // set when the program is to end here, with this code
  double zoom = 1.0;             // --zoom's factor, 1 without it
};

// Decides --help, --version, --zoom and unknown options before any window system is touched, so
// that they work without a display, and changes nothing in the environment. A scale factor of
// the environment (QT_SCALE_FACTOR, each of QT_SCREEN_SCALE_FACTORS) that is not a finite number
// of at least kMinScaleFactor, or that together with --zoom makes the game window larger than
// the largest screen, is refused like an invalid --zoom.
CommandLine ReadCommandLine(int argc, char* argv[]);

// The value of kScaleVariable that shows the game's windows zoom times larger, exactly as on a
// desktop scaled by that factor, on top of the factor the user set; nullopt for a zoom of 1.
std::optional<QByteArray> ZoomedScaleFactor(double zoom);

// Text for the terminal, in the locale's encoding.
void Print(std::FILE* stream, const QString& text);

}  // namespace app
