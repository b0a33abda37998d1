// SPDX-License-Identifier: GPL-3.0-or-later
// A modal box or dialog that the player cannot lose: whenever its owner, the window it blocks,
// becomes the active window (the player went back to the game window, by a click or a task
// list), the box comes back in front with the keyboard, restored if the desktop had minimised
// it. Without this a minimised box leaves the game window blank and deaf, and a click on the game
// window takes the keyboard from the box, so Enter no longer answers it: seen with Qt 6.4 under
// KWin 5.27 (a minimise button on every box) and sway 1.7 (a click on the game window).
//
// The box is raised and activated first. A compositor may refuse a client's activation: sway 1.7
// only marks the window urgent (its focus_on_window_activation is "urgent" by default), and a box
// it has put in its scratchpad stays there. So on Wayland a box still without the keyboard a
// moment later is shown again, as a new window: every compositor gives a new window the keyboard.
#pragma once

#include <functional>

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace forms::qt {

class ModalReturn final : public QObject {
 public:
  // How long an activation may take before the box is shown again: on Wayland, kShowAgainAfterMs;
  // elsewhere never (kNeverShowAgain), since an X11 window manager honours it. 0 shows it again at
  // once.
  static constexpr int kShowAgainAfterMs = 250;
  static constexpr int kNeverShowAgain = -1;
  static int ShowAgainAfterMs();

  // For as long as this lives; the box and its owner may go first.
  ModalReturn(QDialog* box, QWidget* owner, int show_again_after_ms = ShowAgainAfterMs());
  ~ModalReturn() override;
  ModalReturn(const ModalReturn&) = delete;
  ModalReturn& operator=(const ModalReturn&) = delete;

  // The box's exec(), entered again after every time this took the box down to show it again;
  // `ending` says the program ends, when the box is not shown again.
  int Exec(const std::function<bool()>& ending);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BringBack();
  void ShowAgainIfStillAway();
  void TakeDown();
  bool Away() const;

  QPointer<QDialog> box_;
  QPointer<QWidget> owner_;
  int show_again_after_ms_;
  QTimer show_again_;
  bool showing_again_ = false;  // from the box shown again until it is taken down
  bool taken_down_ = false;     // this hid the box: exec() is entered again
};

}  // namespace forms::qt
