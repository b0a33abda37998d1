// SPDX-License-Identifier: GPL-3.0-or-later
// Which of Qt's window systems the game opens on when the user named none: on GNOME's Wayland
// session XWayland, where mutter draws the window's frame from its hints (no minimise or maximise
// where the window rules them out, titles in full); Qt 6.4's own frame on Wayland would ignore
// them, and mutter 43 draws no frame for a Wayland window.
#pragma once

#include <string>
#include <vector>

namespace forms::qt::life {

// The variables the choice reads, each nullptr where it is not set.
struct PlatformEnvironment {
  const char* current_desktop = nullptr;  // XDG_CURRENT_DESKTOP
  const char* session_type = nullptr;     // XDG_SESSION_TYPE
  const char* wayland_display = nullptr;  // WAYLAND_DISPLAY
  const char* display = nullptr;          // DISPLAY
  const char* qt_platform = nullptr;      // QT_QPA_PLATFORM
};

// The arguments to add for QApplication, given the environment and the program's arguments
// (argv[0] first): "-platform xcb;wayland" (XWayland, else Wayland) on GNOME's Wayland session
// with an X display, nothing elsewhere or when the user chose a platform with QT_QPA_PLATFORM or
// -platform. They go in as arguments, not into the environment, since the programs the game
// starts (the mail handler) inherit that.
std::vector<std::string> PlatformArguments(const PlatformEnvironment& environment,
                                           const std::vector<std::string>& arguments);

// This process's environment, as the choice reads it.
PlatformEnvironment ProcessEnvironment();

// The platform Qt is told to start on, without its options ("wayland" of "wayland:option"):
// -platform as given first, then QT_QPA_PLATFORM; empty when neither names one.
std::string NamedPlatform(const PlatformEnvironment& environment,
                          const std::vector<std::string>& arguments);

// Where Qt looks for a window system, in the words a user would check, for the line that says a
// start found none: "the display \":0\"", "the display (WAYLAND_DISPLAY is not set)", "the
// platform \"vnc\"": the option as given first, then the environment.
std::string WhereQtLooks(const PlatformEnvironment& environment,
                         const std::vector<std::string>& arguments);

}  // namespace forms::qt::life
