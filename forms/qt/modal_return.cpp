// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/modal_return.h"

#include <QEvent>
#include <QTimer>

namespace forms::qt {

ModalReturn::ModalReturn(QWidget* box, QWidget* owner) : box_(box), owner_(owner) {
  if (owner_ != nullptr) owner_->installEventFilter(this);
}

ModalReturn::~ModalReturn() {
  if (owner_ != nullptr) owner_->removeEventFilter(this);
}

bool ModalReturn::eventFilter(QObject* watched, QEvent* event) {
  if (watched == owner_ && event->type() == QEvent::WindowActivate && box_ != nullptr &&
      box_->isVisible()) {
    // After Qt has finished making the owner active, or it would take the keyboard back.
    QTimer::singleShot(0, this, [this] { BringBack(); });
  }
  return false;
}

void ModalReturn::BringBack() {
  if (box_ == nullptr || !box_->isVisible() || box_->isActiveWindow()) return;
  if (box_->isMinimized()) box_->setWindowState(box_->windowState() & ~Qt::WindowMinimized);
  box_->raise();
  box_->activateWindow();
}

}  // namespace forms::qt
