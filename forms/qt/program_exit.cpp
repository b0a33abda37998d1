// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/program_exit.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

#include "forms/forms.h"

#ifdef QUENDA_HAVE_XCB
#include <unistd.h>
#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#endif

namespace forms::qt {
namespace {

#if defined(QUENDA_HAVE_XCB) && QT_CONFIG(xcb)
xcb_connection_t* AppConnection() {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

std::uint32_t InternAtom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (reply == nullptr) return 0;
  const std::uint32_t atom = reply->atom;
  std::free(reply);
  return atom;
}

// The connection of the running program, while a ProgramExit watches it.
xcb_connection_t* watched_connection = nullptr;

// The xcb platform calls exit(1) from inside the event loop when the display connection breaks.
// For the game a lost display is the end of its window like any other: nothing is left to save,
// so the buffered output is written and the program leaves with status 0.
void ExitCleanlyWhenTheDisplayIsLost() {
  if (watched_connection == nullptr || xcb_connection_has_error(watched_connection) == 0) return;
  std::fflush(nullptr);
  _exit(0);
}
#endif

}  // namespace

ProgramExit::ProgramExit() = default;

ProgramExit::~ProgramExit() {
  if (main_window_ != nullptr) main_window_->removeEventFilter(this);
  if (on_xcb_) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
#if defined(QUENDA_HAVE_XCB) && QT_CONFIG(xcb)
    // The connection goes away with the application, after us.
    watched_connection = nullptr;
#endif
  }
}

void ProgramExit::WatchMainWindow(QWidget* window) {
  main_window_ = window;
  window->installEventFilter(this);
  WatchDisplay();
}

void ProgramExit::WatchDisplay() {
#if defined(QUENDA_HAVE_XCB) && QT_CONFIG(xcb)
  if (on_xcb_ || QGuiApplication::platformName() != QLatin1String("xcb")) return;
  xcb_connection_t* connection = AppConnection();
  if (connection == nullptr) return;
  on_xcb_ = true;
  wm_protocols_ = InternAtom(connection, "WM_PROTOCOLS");
  wm_delete_window_ = InternAtom(connection, "WM_DELETE_WINDOW");
  QCoreApplication::instance()->installNativeEventFilter(this);
  static const bool registered = std::atexit(&ExitCleanlyWhenTheDisplayIsLost) == 0;
  if (registered) watched_connection = connection;
#endif
}

void ProgramExit::Request() {
  if (requested_) return;
  requested_ = true;
  // Hidden while still modal: once their loop has returned, Qt no longer lets go of them as modal.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->isVisible() && widget->isModal()) widget->hide();
  // Tells every running event loop to leave, the nested loops of boxes and dialogs included;
  // the application's own loop then returns 0.
  QCoreApplication::exit(0);
}

void ProgramExit::ThrowIfRequested() const {
  if (requested_) throw ProgramEnding{};
}

bool ProgramExit::eventFilter(QObject* watched, QEvent* event) {
  // Closing the window itself (the menu's Quit, or a close box while nothing modal is open).
  if (watched == main_window_ && event->type() == QEvent::Close) Request();
  return false;
}

bool ProgramExit::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
#if defined(QUENDA_HAVE_XCB) && QT_CONFIG(xcb)
  if (main_window_ == nullptr || event_type != "xcb_generic_event_t") return false;
  const auto window = static_cast<xcb_window_t>(main_window_->internalWinId());
  if (window == 0) return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
      // Qt drops a window manager's close request to a window that a modal box blocks, so the
      // game window's request is taken here, before that, in every state.
      const auto* client = static_cast<const xcb_client_message_event_t*>(message);
      if (client->window == window && client->format == 32 && client->type == wm_protocols_ &&
          client->data.data32[0] == wm_delete_window_) {
        Request();
        return true;
      }
      break;
    }
    case XCB_DESTROY_NOTIFY: {
      // Destroyed from outside, the window is gone for good; without it the game has no use.
      const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
      if (destroyed->window == window) Request();
      break;
    }
    default:
      break;
  }
#else
  (void)event_type;
  (void)message;
#endif
  return false;
}

}  // namespace forms::qt
