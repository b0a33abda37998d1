// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/modal_return.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

#include "forms/qt/hide_after_frame.h"
#include "forms/qt/life/display.h"

namespace forms::qt {

int ModalReturn::ShowAgainAfterMs() {
  return OnWayland() ? kShowAgainAfterMs : kNeverShowAgain;
}

ModalReturn::ModalReturn(QDialog* box, QWidget* owner, int show_again_after_ms)
    : box_(box), owner_(owner), show_again_after_ms_(show_again_after_ms) {
  show_again_.setSingleShot(true);
  connect(&show_again_, &QTimer::timeout, this, [this] { ShowAgainIfStillAway(); });
  if (owner_ != nullptr) owner_->installEventFilter(this);
}

ModalReturn::~ModalReturn() {
  if (owner_ != nullptr) owner_->removeEventFilter(this);
}

int ModalReturn::Exec(const std::function<bool()>& ending) {
  for (;;) {
    const int result = box_->exec();
    // A box answered while it was being taken down keeps its answer (a box's result is 0 until
    // it is answered).
    if (!taken_down_ || result != 0 || box_ == nullptr || ending()) return result;
    taken_down_ = false;
  }
}

bool ModalReturn::eventFilter(QObject* watched, QEvent* event) {
  if (watched == owner_ && event->type() == QEvent::WindowActivate && box_ != nullptr &&
      box_->isVisible()) {
    // After Qt has finished making the owner active, or it would take the keyboard back.
    QTimer::singleShot(0, this, [this] { BringBack(); });
  }
  return false;
}

bool ModalReturn::Away() const {
  return box_ != nullptr && box_->isVisible() && !box_->isActiveWindow();
}

void ModalReturn::BringBack() {
  if (!Away()) return;
  if (show_again_after_ms_ == 0) {
    ShowAgainIfStillAway();
    return;
  }
  if (box_->isMinimized()) box_->setWindowState(box_->windowState() & ~Qt::WindowMinimized);
  box_->raise();
  box_->activateWindow();
  if (show_again_after_ms_ > 0) show_again_.start(show_again_after_ms_);
}

void ModalReturn::ShowAgainIfStillAway() {
  // Only while the owner still has the keyboard: a box the player has just answered, or one that
  // the compositor activated after all, stays as it is.
  const QWindow* focus = QGuiApplication::focusWindow();
  if (!Away() || showing_again_ || focus == nullptr || owner_ == nullptr ||
      focus != owner_->windowHandle())
    return;
  showing_again_ = true;
  // Taken down after its frame (hide_after_frame.h); exec() returns and Exec() enters it again.
  HideAfterFrame(box_, [this_return = QPointer<ModalReturn>(this)] {
    if (this_return != nullptr) this_return->TakeDown();
  });
}

void ModalReturn::TakeDown() {
  showing_again_ = false;
  if (box_ == nullptr || !box_->isVisible()) return;  // answered meanwhile: it stays down
  taken_down_ = true;
  box_->hide();
}

}  // namespace forms::qt
