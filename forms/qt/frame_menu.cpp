// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/frame_menu.h"

#include <utility>

#include <QCloseEvent>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include "forms/qt/hide_after_frame.h"

namespace forms::qt {

FrameMenu::FrameMenu(const QString& title, QWidget* parent, bool wait_for_frame)
    : QMenu(title, parent), wait_for_frame_(wait_for_frame) {}

void FrameMenu::setVisible(bool visible) {
  if (visible || !wait_for_frame_ || !isVisible()) {
    hiding_ = false;  // shown again while a hide waited: that hide is dropped
    QMenu::setVisible(visible);
    RunWaiting();  // what waited for the dropped hide waits no longer
    return;
  }
  if (hiding_) return;  // Qt asks again (a popup that closes closes its parents too)
  hiding_ = true;
  HideAtNextUpdateRequest(this, [menu = QPointer<FrameMenu>(this)] {
    if (menu == nullptr || !menu->hiding_) return;
    menu->hiding_ = false;
    menu->QMenu::setVisible(false);
    // Next, not here: the hide runs with the Wayland connection unread (wayland_read_hold.h),
    // and what waits may paint a window or open a modal loop, which must be free to read. A
    // popup hiding again by then runs it at the end of that hide.
    QTimer::singleShot(0, menu, [menu] {
      if (menu != nullptr && !menu->hiding_) menu->RunWaiting();
    });
  });
}

void FrameMenu::RunOnceHidden(std::function<void()> work) {
  if (!hiding_) {
    work();
    return;
  }
  waiting_.push_back(std::move(work));
}

void FrameMenu::RunWaiting() {
  // Taken out first: the work may open a modal loop, or ask for more.
  for (auto& work : std::exchange(waiting_, {})) work();
}

void FrameMenu::closeEvent(QCloseEvent* event) {
  if (!wait_for_frame_ || !isVisible()) {
    QMenu::closeEvent(event);
    return;
  }
  // A close accepted would take the popup's window down at once, frame or not: refused, and
  // the popup hides once its frame is answered.
  event->ignore();
  setVisible(false);
}

}  // namespace forms::qt
