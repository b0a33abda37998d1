// SPDX-License-Identifier: GPL-3.0-or-later
// On a Wayland compositor that draws every window's frame itself, Qt 6.4 still loads its EGL
// buffer integration (Mesa and LLVM, some 50 MB and 85 ms) only to ask it whether a frame of its
// own could be drawn; that frame is never shown there. This turns Qt's own frame off for the game's
// windows on such a compositor alone, and leaves it where it is the window's only frame.
#pragma once

namespace forms::qt::life {

// Whether the compositor that WAYLAND_DISPLAY names draws the frames of windows that leave the
// choice to it, asked on a short connection of its own; false without WAYLAND_DISPLAY. Safe on
// any thread and before the application exists: it loads libwayland-client itself, the library
// Qt's Wayland platform loads, and keeps it, so it is for a start that opens on Wayland.
bool CompositorDrawsFrames();

// Qt's variable that keeps its own frame off the windows made while it is set; Qt reads it once,
// as each window is made.
inline constexpr char kDisableFrameVariable[] = "QT_WAYLAND_DISABLE_WINDOWDECORATION";

// As the application has opened the display and before the first window is made: whether the
// start is to lend kDisableFrameVariable, that is, Qt opened on Wayland, the user has not set the
// variable, and the compositor draws the frames (CompositorDrawsFrames()). On X11, false.
bool FrameLeftToCompositor();

}  // namespace forms::qt::life
