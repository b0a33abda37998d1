// SPDX-License-Identifier: GPL-3.0-or-later
// The retained picture box: draws into the shared pixel buffer and shows what changed. What a
// timer's handler draws is shown at most once per display frame; what a key or a menu command
// draws, and anything on Refresh, at once.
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

  // Held while a timer's handler runs: what it draws is paced to the frame.
  class TimerTurn {
   public:
    TimerTurn() { ++depth_; }
    ~TimerTurn() { --depth_; }
    TimerTurn(const TimerTurn&) = delete;
    TimerTurn& operator=(const TimerTurn&) = delete;
    static bool Active() { return depth_ > 0; }

   private:
    static inline int depth_ = 0;
  };

 protected:
  void Changed() override;
  void Resized() override;
  void AccessibleTextChanged() override;

 private:
  // Converts what was drawn since the last frame and paints it now.
  void Flush();
  // Flushes once the handler that draws has returned, before the loop sleeps.
  void FlushSoon();

  // One display frame: a 1 ms timer drawing every millisecond must not cost a thousand paints.
  static constexpr int kFrameMs = kTimerResolutionMs;

  PictureWidget* widget_;
  // A timer's change after an idle frame is shown in the same turn of the event loop; one that
  // follows a timer's paint within the frame waits here for the rest of it. A key's change never
  // waits: it is what the player looks at.
  QTimer frame_timer_;
  QElapsedTimer since_timer_paint_;
  bool flush_pending_ = false;
  bool timer_drew_ = false;
};

}  // namespace forms::qt
