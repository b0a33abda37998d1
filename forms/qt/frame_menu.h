// SPDX-License-Identifier: GPL-3.0-or-later
// A drop-down menu whose popup leaves the screen after its last frame, as HideAfterFrame does for
// the boxes and the dialog (the same race in Qt 6.4's Wayland platform): the popup is the one
// window Qt hides by itself (an entry chosen,
// Escape, a click elsewhere), so the wait has to sit in the menu's own hide.
#pragma once

#include <functional>
#include <vector>

#include <QMenu>
#include <QString>

namespace forms::qt {

class FrameMenu final : public QMenu {
 public:
  // wait_for_frame: whether a hide waits for the next update request; on Wayland only.
  FrameMenu(const QString& title, QWidget* parent, bool wait_for_frame);

  void setVisible(bool visible) override;

  // True from a hide asked for until it is done.
  bool Hiding() const { return hiding_; }

  // Runs `work` once the popup has left the screen: at once when no hide waits. What a chosen
  // entry opens goes this way, so that the compositor has taken the popup and its keyboard grab
  // down before the new window maps: sway 1.7 hands a window mapped under a leaving popup no
  // keyboard at all, now and then (a box Return and Escape never reach).
  void RunOnceHidden(std::function<void()> work);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void RunWaiting();

  bool wait_for_frame_;
  bool hiding_ = false;
  std::vector<std::function<void()>> waiting_;  // for the hide, in the order asked
};

}  // namespace forms::qt
