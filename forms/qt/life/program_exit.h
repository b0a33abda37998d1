// SPDX-License-Identifier: GPL-3.0-or-later
// Ends the program in an orderly way from any state: a close request to the game window (on X11
// the window manager's, read before Qt, which drops it while a box blocks the window; on Wayland
// Qt's close event, refused so that Qt leaves the window alone), the window destroyed from
// outside, or a signal. Every event loop is left, so an open box or dialog
// returns at once and throws ProgramEnding, and main()'s event loop returns 0.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "forms/qt/life/display.h"

namespace forms::qt {

class ProgramExit final : public QObject, public QAbstractNativeEventFilter {
 public:
  ProgramExit();
  ~ProgramExit() override;
  ProgramExit(const ProgramExit&) = delete;
  ProgramExit& operator=(const ProgramExit&) = delete;

  // The window whose close request or destruction ends the program.
  void WatchMainWindow(QWidget* window);

  void Request();
  bool Requested() const { return requested_; }
  // Leaves a box or dialog without its answer once the end has been requested.
  void ThrowIfRequested() const;

  bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> main_window_;
  bool requested_ = false;
  bool filters_native_events_ = false;
  x11::WindowEvents x11_events_;
};

}  // namespace forms::qt
