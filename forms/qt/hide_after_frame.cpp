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

// Qt's Wayland platform stops waiting for the answer to a frame after the same 100 ms.
constexpr int kLongestWaitMs = 100;

class FrameWait final : public QObject {
 public:
  FrameWait(QWindow* window, std::function<void()> hide) : QObject(window), hide_(std::move(hide)) {
    window->installEventFilter(this);
    longest_.setSingleShot(true);
    QObject::connect(&longest_, &QTimer::timeout, this, [this] { Hide(); });
    longest_.start(kLongestWaitMs);
    window->requestUpdate();
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() != QEvent::UpdateRequest) return false;
    // Taken here, before the window paints: a paint now would be a new frame to wait for.
    Hide();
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
  QTimer longest_;
};

}  // namespace

void HideAfterFrame(QWidget* window, std::function<void()> hide) {
  if (OnWayland())
    HideAtNextUpdateRequest(window, std::move(hide));
  else
    hide();
}

void HideAtNextUpdateRequest(QWidget* window, std::function<void()> hide) {
  QWindow* handle = window->windowHandle();
  if (handle == nullptr || !handle->isExposed()) {
    hide();  // not on the screen: no frame to wait for
    return;
  }
  new FrameWait(handle, std::move(hide));  // owned by the window; deletes itself once run
}

}  // namespace forms::qt
