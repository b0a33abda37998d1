// SPDX-License-Identifier: GPL-3.0-or-later
// On a Wayland compositor that draws every window's frame itself, Qt 6.4 still loads its EGL
// buffer integration (Mesa and LLVM, some 50 MB and 85 ms) only to ask it whether a frame of its
// own could be drawn; that frame is never shown there. This turns Qt's own frame off for the game's
// windows on such a compositor alone, and leaves it where it is the window's only frame.
#pragma once

namespace forms::qt::life {

// What the compositor that WAYLAND_DISPLAY names says about the frames of windows that leave the
// choice to it, as Qt's windows do.
enum class FrameAnswer {
  NotAsked,         // no WAYLAND_DISPLAY (Qt may have used a socket handed over to it, which
                    // cannot be opened twice), or no libwayland-client
  NoAnswer,         // the connection was refused or dropped before the first answer
  CompositorDraws,  // it draws them
  ClientDraws,      // they are the client's
};

// Asks on a short connection of its own, closed again before it returns. It loads
// libwayland-client itself, the library Qt's Wayland platform loads, and keeps it, so it is for
// a start that opens on Wayland.
FrameAnswer AskCompositorAboutFrames();

// Qt's variable that keeps its own frame off the windows made while it is set; Qt reads it once,
// as each window is made.
inline constexpr char kDisableFrameVariable[] = "QT_WAYLAND_DISABLE_WINDOWDECORATION";

}  // namespace forms::qt::life
