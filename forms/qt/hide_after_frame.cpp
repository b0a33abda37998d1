// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/hide_after_frame.h"

#include <utility>

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "forms/qt/life/display.h"

namespace forms::qt {
namespace {

// The event thread posts the update request from inside its frame handler, with the window's own
// lock still held for a moment: a window destroyed in that moment aborts the program ("QMutex:
// destroying locked mutex", then a failed assertion in pthread_mutex_lock; once in a run of the
// close table on two cores). The hide comes this long after the request instead.
constexpr int kAfterTheAnswerMs = 2;

class FrameWait final : public QObject {
 public:
  FrameWait(QWindow* window, std::function<void()> hide, int longest_wait_ms)
      : QObject(window), hide_(std::move(hide)) {
    window->installEventFilter(this);
    longest_.setSingleShot(true);
    longest_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&longest_, &QTimer::timeout, this, [this] { Hide(); });
    longest_.start(longest_wait_ms);
    window->requestUpdate();
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::UpdateRequest) return false;
    // Taken here, before the window paints: a paint now would be a new frame to wait for.
    if (!answered_) {
      answered_ = true;
      longest_.start(kAfterTheAnswerMs);
    }
    return true;
  }

 private:
  void Hide() {
    if (!hide_) return;
    longest_.stop();
    const std::function<void()> hide = std::exchange(hide_, nullptr);
    deleteLater();
    hide();
  }

  std::function<void()> hide_;
  QTimer longest_;  // the longest wait, and after the answer the short one
  bool answered_ = false;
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
  new FrameWait(handle, std::move(hide),
                longest_wait_ms);  // owned by the window; deletes itself once run
}

}  // namespace forms::qt
