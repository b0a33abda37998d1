// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/life/program_exit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>

#include "forms/forms.h"

namespace forms::qt {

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
