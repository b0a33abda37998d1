// SPDX-License-Identifier: GPL-3.0-or-later
// A modal box or dialog that the player cannot lose: whenever its owner, the window it blocks,
// becomes the active window (the player went back to the game window, by a click or a task
// list), the box comes back in front with the keyboard, restored if the desktop had minimised
// it. Without this a minimised box leaves the game window blank and deaf, and a click on the game
// window takes the keyboard from the box, so Enter no longer answers it: seen with Qt 6.4 under
// KWin 5.27 (a minimise button on every box) and sway 1.7 (a click on the game window).
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace forms::qt {

class ModalReturn final : public QObject {
 public:
  // For as long as this lives; the box and its owner may go first.
  ModalReturn(QWidget* box, QWidget* owner);
  ~ModalReturn() override;
  ModalReturn(const ModalReturn&) = delete;
  ModalReturn& operator=(const ModalReturn&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BringBack();

  QPointer<QWidget> box_;
  QPointer<QWidget> owner_;
};

}  // namespace forms::qt
