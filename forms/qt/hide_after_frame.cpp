// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/hide_after_frame.h"

#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "forms/qt/life/display.h"
#include "forms/qt/wayland_read_hold.h"

namespace forms::qt {
namespace {

// The event thread posts the update request from inside its frame handler, with the window's own
// lock still held for a moment: a window destroyed in that moment aborts the program ("QMutex:
// destroying locked mutex", then a failed assertion in pthread_mutex_lock; once in a run of the
// close table on two cores). The hide comes this long after the request instead.
constexpr int kAfterTheAnswerMs = 2;

class FrameWait final : public QObject {
 public:
  FrameWait(QWidget* widget, QWindow* window, std::function<void()> hide, int longest_wait_ms)
      : QObject(window), widget_(widget), window_(window), hide_(std::move(hide)) {
    window->installEventFilter(this);
    widget->installEventFilter(this);
    longest_.setSingleShot(true);
    longest_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&longest_, &QTimer::timeout, this, [this] { Hide(); });
    longest_.start(longest_wait_ms);
    window->requestUpdate();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::UpdateRequest) return false;
    if (watched == widget_) {
      // The widget's own repaint (a highlight moved by the key that chose an entry, a button let
      // go): painted now, it would be a new frame whose answer the hide then races, since the
      // window's update request may already have come. Held until the hide is done.
      widget_painting_held_ = true;
      return true;
    }
    // Taken here, before the window paints: a paint now would be a new frame to wait for.
    if (watched == window_ && !answered_) {
      answered_ = true;
      longest_.start(kAfterTheAnswerMs);
    }
    return true;
  }

 private:
  void Hide() {
    if (!hide_) return;
    longest_.stop();
    if (widget_ != nullptr) widget_->removeEventFilter(this);
    const std::function<void()> hide = std::exchange(hide_, nullptr);
    deleteLater();
    TakeDownUnread(hide);
    // A widget shown again (a menu opened again while its hide waited) paints what was held.
    if (widget_painting_held_ && widget_ != nullptr)
      QCoreApplication::postEvent(widget_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
  }

  QPointer<QWidget> widget_;
  QWindow* window_;
  std::function<void()> hide_;
  QTimer longest_;  // the longest wait, and after the answer the short one
  bool answered_ = false;
  bool widget_painting_held_ = false;
};

}  // namespace

void HideAfterFrame(QWidget* window, std::function<void()> hide) {
  if (OnWayland())
    HideAtNextUpdateRequest(window, std::move(hide));
  else
    hide();
}

void HideAtNextUpdateRequest(QWidget* window, std::function<void()> hide, int longest_wait_ms) {
  QWindow* handle = window->windowHandle();
  if (handle == nullptr || !handle->isExposed()) {
    hide();  // not on the screen: no frame to wait for
    return;
  }
  new FrameWait(window, handle, std::move(hide),
                longest_wait_ms);  // owned by the window; deletes itself once run
}

}  // namespace forms::qt
