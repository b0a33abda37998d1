// SPDX-License-Identifier: GPL-3.0-or-later
// The retained picture box: draws into the shared pixel buffer and shows what changed at most
// once per display frame, or at once on Refresh.
#pragma once

#include <QElapsedTimer>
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
  // Converts what was drawn since the last frame and paints it now.
  void Flush();

  // One display frame: a 1 ms timer drawing every millisecond must not cost a thousand paints.
  static constexpr int kFrameMs = kTimerResolutionMs;

  PictureWidget* widget_;
  // A change after an idle frame is shown in the same turn of the event loop; one that follows a
  // paint within the frame waits here for the rest of it.
  QTimer frame_timer_;
  QElapsedTimer since_flush_;
  bool flush_pending_ = false;
};

}  // namespace forms::qt
