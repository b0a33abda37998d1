// SPDX-License-Identifier: GPL-3.0-or-later
// Hiding a box or dialog on Wayland once the compositor has answered its last frame. Qt 6.4's
// Wayland platform takes a frame's answer on its event thread and frees it there with no lock
// against the GUI thread, which frees it too when a window is hidden: a window hidden just as an
// answer arrives aborts the program inside libwayland ("wl_proxy_unref: Assertion"), a few times in
// a thousand boxes answered on a loaded machine. An update request reaches the window only after
// the answer to its last frame has been taken, so the hide waits for one, and then for the event
// thread to let go of the window; the hide itself runs with the connection unread
// (wayland_read_hold.h). Elsewhere, and for a window that is not on the screen, the hide comes at
// once.
#pragma once

#include <functional>

class QWidget;

namespace forms::qt {

// Runs hide (which hides window) as HideAtNextUpdateRequest does on Wayland, at once elsewhere.
void HideAfterFrame(QWidget* window, std::function<void()> hide);

// Qt 6.4's Wayland platform stops waiting for the answer to a frame after the same time.
inline constexpr int kLongestFrameWaitMs = 100;

// Runs hide once, 2 ms after the window's next update request, which it takes from the window so
// that no paint answers it, or after longest_wait_ms if none comes (a compositor does not answer
// the frames of a window it does not show).
void HideAtNextUpdateRequest(QWidget* window, std::function<void()> hide,
                             int longest_wait_ms = kLongestFrameWaitMs);

}  // namespace forms::qt
