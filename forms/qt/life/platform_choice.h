// SPDX-License-Identifier: GPL-3.0-or-later
// Which of Qt's window systems the game opens on when the user named none: on GNOME's Wayland
// session XWayland, where mutter draws the window's frame from its hints (no minimise or maximise
// where the window rules them out, titles in full); Qt's own frame on Wayland would ignore them.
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

// The same for this process's environment.
std::vector<std::string> PlatformArguments(const std::vector<std::string>& arguments);

}  // namespace forms::qt::life
