// SPDX-License-Identifier: GPL-3.0-or-later
// What the game rules tell the game window: the counters and the fall interval as they change.
// The window decides how to show them; tests implement it with a fake. The end of a game comes
// back as the fall tick's result instead, so that the window acts on it once the tick is over.
#pragma once

namespace rules {

class GameWindow {
 public:
  virtual ~GameWindow() = default;
  // Rows has changed; the window shows it.
  virtual void RowsChanged(int rows) = 0;
  // At the start of a game and at every tenth row: the time between two fall ticks from now on.
  virtual void FallIntervalChanged(int interval_ms) = 0;
  // At the start of a game and at every tenth row, after the interval.
  virtual void LevelChanged(int level) = 0;
};

}  // namespace rules
