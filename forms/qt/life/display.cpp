// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/life/display.h"

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <QtGui/qguiapplication_platform.h>
#include <QGuiApplication>
#include <QLatin1String>

namespace forms::qt {

// Tells what becomes of the display connection beneath Qt. Wayland is known by the platform's name
// and by the text of Qt's messages, while the X11 part borrows Qt's own xcb connection through
// AppConnection, which is null elsewhere. WindowEvents needs Open before Read, which compares
// events with the atoms Open fetched. ConnectionWatch needs Watch before Lost, which then uses
// only the stored pointer.
bool OnWayland() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

bool SaysWaylandConnectionBroke(const QString& message) {
  return message.startsWith(QLatin1String("The Wayland connection broke"));
}

namespace x11 {
namespace {

// Only the xcb platform has a live connection; offscreen may offer the interface without one.
xcb_connection_t* AppConnection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

std::uint32_t InternAtom(xcb_connection_t* connection, const char* name) {
  // The 0 asks the server to create the atom if the name is new to it.
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  // Waits for the server's answer; the reply is malloc'ed by xcb and freed here.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) return 0;
  const std::uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}

}  // namespace

bool WindowEvents::Open() {
  xcb_connection_t* connection = AppConnection();
  if (connection == nullptr) return false;
  wm_protocols_ = InternAtom(connection, "WM_PROTOCOLS");
  wm_delete_window_ = InternAtom(connection, "WM_DELETE_WINDOW");
  return true;
}

WindowEvent WindowEvents::Read(const QByteArray& event_type, const void* message,
                               WId window) const {
  if (window == 0 || event_type != "xcb_generic_event_t") return WindowEvent::Other;
  const auto id = static_cast<xcb_window_t>(window);
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // The top bit marks an event sent by another client, as a close request is: 161 is read as 33,
  // XCB_CLIENT_MESSAGE.
  switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
      // Only WM_DELETE_WINDOW: the window manager's other protocols (WM_TAKE_FOCUS,
      // _NET_WM_PING) come the same way and must not end anything.
      const auto* client = static_cast<const xcb_client_message_event_t*>(message);
      if (client->window == id && client->format == 32 && client->type == wm_protocols_ &&
          client->data.data32[0] == wm_delete_window_)
        return WindowEvent::CloseRequest;
      break;
    }
    case XCB_DESTROY_NOTIFY:
      // This field names the window that was destroyed, so the end of another window is not taken
      // for this one's.
      if (static_cast<const xcb_destroy_notify_event_t*>(message)->window == id)
        return WindowEvent::Destroyed;
      break;
    default:
      break;
  }
  return WindowEvent::Other;
}

void ConnectionWatch::Watch() {
  connection_ = AppConnection();
}

bool ConnectionWatch::Lost() const {
  // Loaded once, so the null test and the query see the same pointer.
  xcb_connection_t* connection = connection_;
  // XCB_CONN_ERROR is the socket's own failure; the other codes are faults of the program.
  return connection != nullptr && xcb_connection_has_error(connection) == XCB_CONN_ERROR;
}

void Flush() {
  // Requests wait in xcb's buffer: without this, the hiding of windows just before _exit could be
  // lost.
  if (xcb_connection_t* connection = AppConnection()) xcb_flush(connection);
}

}  // namespace x11
}  // namespace forms::qt
