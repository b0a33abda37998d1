// SPDX-License-Identifier: GPL-3.0-or-later
// Which of Qt's window systems the game opens on when the user named none: on GNOME's Wayland
// session XWayland, where mutter draws the window's frame from its hints (no minimise or maximise
// where the window rules them out, titles in full); Qt's own frame on Wayland would ignore them.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace app {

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
// -platform.
std::vector<std::string> PlatformArguments(const PlatformEnvironment& environment,
                                           std::span<char* const> arguments);

// The program's arguments with those of the platform choice for this process's environment after
// argv[0], ending in a null pointer as argv does; argc becomes their count. The environment stays
// as it is, since the programs the game starts (the mail handler) inherit it.
char** ArgumentsForQt(int& argc, char* argv[]);

}  // namespace app
