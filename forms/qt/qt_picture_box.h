// SPDX-License-Identifier: GPL-3.0-or-later
// The retained picture box: draws into the shared pixel buffer and shows it at most once per
// display frame, or at once on Refresh.
#pragma once

#include <QTimer>
#include <QWidget>

#include "forms/forms.h"

namespace forms::qt {

class PictureWidget;

class QtPictureBox final : public PictureBox {
 public:
  QtPictureBox(const PictureLayout& layout, QWidget* parent);

  void Refresh() override;

  QWidget* Widget() const;

 protected:
  void Changed() override;
  void Resized() override;
  void AccessibleTextChanged() override;

 private:
  // A 1 ms timer drawing every millisecond must not cost a thousand paints a second.
  static constexpr int kFrameMs = 16;

  PictureWidget* widget_;
  QTimer frame_timer_;
};

}  // namespace forms::qt
