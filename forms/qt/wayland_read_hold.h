// SPDX-License-Identifier: GPL-3.0-or-later
// Taking a window off a Wayland screen while no thread reads Qt's connection to the compositor.
// Qt 6.4 takes a window down in two steps, its role first (the menu's popup, the box's toplevel),
// then its surface, and its event threads read from the connection all the while. The compositor
// can answer the first step at once with a keyboard leave that names the surface (mutter does);
// read between the two steps, that event holds a count on the surface, which libwayland 1.21 never
// gives back when the surface is destroyed before the event is handled: 80 bytes lost, in a few
// menus of a thousand under mutter. With the reads held off until the surface has gone, the event
// is read as one for a destroyed surface and dropped, as it is whenever it comes later.
#pragma once

#include <functional>

namespace forms::qt {

// Runs take_down with Qt's Wayland connection held unread; at once, holding nothing, where the
// program is not on Wayland. The events already read are handled first, so that none of them
// waits across the take-down. Should take_down wait for events (a modal loop opened from inside
// it), the hold ends as that wait begins: held across a wait it would stop every read, the
// loop's own too.
void TakeDownUnread(const std::function<void()>& take_down);

}  // namespace forms::qt
