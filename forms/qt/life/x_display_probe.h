// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a local X display answers at all, asked before Qt connects to it: on GNOME's Wayland
// session the game opens on XWayland first, and an X server that takes the connection and never
// answers would hold the start inside Qt until the start's bound ends it, where the Wayland
// display was there to open on.
#pragma once

namespace forms::qt::life {

// How long the X display has to answer the probe: XWayland, which mutter starts on the first
// connection, answers in well under a second.
inline constexpr int kXDisplayAnswerBoundMs = 3000;

// True when the local X display (":N", ":N.S", "unix:N") took the connection and sent nothing
// within bound_ms of the connection's first request. False when it answered, refused, or is not
// a local display: Qt finds out the rest itself.
bool XDisplaySilent(const char* display, int bound_ms);

}  // namespace forms::qt::life
