// SPDX-License-Identifier: GPL-3.0-or-later
// What the program's life needs to know of the display it runs on: whether it is a Wayland
// compositor, and the game's own words with the X server beneath Qt, which only X11 has: the
// window manager's close request, which Qt drops while a modal box blocks the window; the window
// destroyed from outside; and the state and the last flush of the connection. On any other
// platform every X11 answer is "nothing".
#pragma once

#include <atomic>
#include <cstdint>

#include <qwindowdefs.h>
#include <QByteArray>
#include <QString>

struct xcb_connection_t;

namespace forms::qt {

// Whether the program runs on a Wayland compositor, where the end of the display connection is
// also the end of every window, so nothing is hidden on the way out.
bool OnWayland();

// Whether a message of Qt's Wayland platform says that the connection to the compositor broke
// (the compositor went away or dropped the game): Qt 6.4 gives no public handle on its connection,
// so its own words are the sign. Its other fatal connection error ("experienced a fatal error",
// a protocol error) is a fault of the program, not a lost display.
bool SaysWaylandConnectionBroke(const QString& message);

namespace x11 {

enum class WindowEvent { Other, CloseRequest, Destroyed };

class WindowEvents {
 public:
  // False when the program does not run on X11.
  bool Open();
  // What a native event of Qt's says about this window.
  WindowEvent Read(const QByteArray& event_type, const void* message, WId window) const;

 private:
  std::uint32_t wm_protocols_ = 0;
  std::uint32_t wm_delete_window_ = 0;
};

// Whether the application's connection to the X server is lost, asked from any thread: Qt's
// message handler asks it on whichever thread reports the loss.
class ConnectionWatch {
 public:
  // From now on Lost() answers for the application's connection; without one (not on X11), it
  // is never lost.
  void Watch();
  // True once the socket to the X server has failed: the server went away or dropped us.
  bool Lost() const;

 private:
  // The connection lives as long as the application, and the program leaves before the
  // application is destroyed.
  std::atomic<xcb_connection_t*> connection_{nullptr};
};

// Sends what Qt has left in the connection's buffer.
void Flush();

}  // namespace x11
}  // namespace forms::qt
