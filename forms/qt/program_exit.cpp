// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/program_exit.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLatin1String>
#include <QString>
#include <QThread>

#include "forms/forms.h"
#include "forms/qt/hide_after_frame.h"
#include "forms/qt/qt_runtime.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace forms::qt {
namespace {

// --- a lost display -------------------------------------------------------------------------
// Qt's platforms end the program themselves when the connection to the display server breaks:
// the X11 one prints a line and calls exit(1) from the event loop; the Wayland one prints a line
// from each of its two event threads and calls _exit(1) there. For the game a lost display is
// the end of its window like any other, with nothing left to save: one line, status 0, on both.

constexpr int kExitDisplayLost = 0;

QtMessageHandler previous_handler = nullptr;
std::atomic<bool> told{false};

[[noreturn]] void LeaveForLostDisplay() {
  // Only the first thread here writes the line; any other waits for the end it brings.
  if (!told.exchange(true)) {
    const QByteArray line = QCoreApplication::applicationName().toLocal8Bit() +
                            ": the connection to the display was lost\n";
    // The event thread that reports a broken Wayland connection must not touch stdio's locks,
    // which the GUI thread may hold; stderr is unbuffered, so write(2) loses nothing.
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line.constData(), line.size());
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) std::fflush(nullptr);
    _exit(kExitDisplayLost);
  }
  for (;;) pause();
}

void LostDisplayMessageHandler(QtMsgType type, const QMessageLogContext& context,
                               const QString& message) {
  if (ReportsLostDisplay(message)) LeaveForLostDisplay();
  if (previous_handler != nullptr) previous_handler(type, context, message);
}

// When Qt's message is filtered out by logging rules, the X11 platform's exit(1) still comes.
void LeaveForLostDisplayAtExit() {
  if (x11::ConnectionLost()) LeaveForLostDisplay();
}

}  // namespace

bool ReportsLostDisplay(const QString& message) {
  if (x11::ConnectionLost()) return true;
  // Qt 6.4's Wayland platform gives no public handle on its connection, so its own words are the
  // sign; its other fatal connection error ("experienced a fatal error") keeps Qt's status 1.
  return message.startsWith(QLatin1String("The Wayland connection broke"));
}

void EndQuietlyWhenTheDisplayIsLost() {
  x11::WatchConnection();
  std::atexit(&LeaveForLostDisplayAtExit);
  previous_handler = qInstallMessageHandler(&LostDisplayMessageHandler);
}

// --- the way out ----------------------------------------------------------------------------
// Once the event loop has returned there is nothing left to save, so the process ends here instead
// of in QApplication's destructor: under wlroots compositors the Wayland platform's teardown waits
// for its event thread, which can sleep for ever in wl_display_read_events. A watchdog would need a
// time limit that is both short enough for a user and long enough for a loaded machine; leaving
// without the teardown needs neither.

void LeaveProgram(int status) {
  // On X11 the windows leave the screen with the connection's last requests. On Wayland the
  // compositor drops a client's surfaces the moment its connection closes, and hiding them here
  // would tear down surfaces under the platform's event thread, which still reads the socket:
  // closing the connection is the end of the windows there.
  if (!OnWayland())
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible()) widget->hide();
  x11::Flush();
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  // _exit skips the sanitizer's own check at exit, so it runs here. What the game and Qt still
  // hold is reachable and no leak; memory that nothing points to any more, ours included, shows.
  __lsan_do_leak_check();
#endif
  _exit(status);
}

// --- the orderly end ------------------------------------------------------------------------

ProgramExit::ProgramExit() = default;

ProgramExit::~ProgramExit() {
  if (main_window_ != nullptr) main_window_->removeEventFilter(this);
  if (filters_native_events_) QCoreApplication::instance()->removeNativeEventFilter(this);
}

void ProgramExit::WatchMainWindow(QWidget* window) {
  main_window_ = window;
  window->installEventFilter(this);
  if (!filters_native_events_ && x11_events_.Open()) {
    filters_native_events_ = true;
    QCoreApplication::instance()->installNativeEventFilter(this);
  }
}

void ProgramExit::Request() {
  if (requested_) return;
  requested_ = true;
  // Hidden while still modal: once their loop has returned, Qt no longer lets go of them as modal.
  // Not on Wayland, where a hide can race the platform's event thread (see HideAfterFrame) and
  // the windows end with the connection a moment later.
  if (!OnWayland())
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
  if (watched != main_window_ || event->type() != QEvent::Close) return false;
  Request();
  // The window stays as it is until the process leaves: Qt's Wayland platform can deliver the
  // compositor's close request from inside a paint that waits for the compositor to hand back a
  // buffer, and a close Qt carried out there would destroy the platform window under that paint.
  event->ignore();
  return true;
}

bool ProgramExit::nativeEventFilter(const QByteArray& event_type, void* message, qintptr*) {
  if (main_window_ == nullptr) return false;
  switch (x11_events_.Read(event_type, message, main_window_->internalWinId())) {
    case x11::WindowEvent::CloseRequest:
      // Taken here, before Qt drops a close request to a window that a modal box blocks, so
      // the game window's request ends the program in every state.
      Request();
      return true;
    case x11::WindowEvent::Destroyed:
      // Destroyed from outside, the window is gone for good; without it the game has no use.
      Request();
      return false;
    case x11::WindowEvent::Other:
      break;
  }
  return false;
}

}  // namespace forms::qt
