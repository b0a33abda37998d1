// SPDX-License-Identifier: GPL-3.0-or-later
// What the game rules need from the game window: its two counters, its fall timer, and the end
// of a game. The window implements it; tests implement it with a fake.
#pragma once

#include "forms/forms.h"

namespace rules {

class GameWindow {
 public:
  virtual ~GameWindow() = default;
  virtual forms::Label& lblScore() = 0;
  virtual forms::Label& lblLevel() = 0;
  virtual forms::Timer& Timer1() = 0;
  // A new piece does not fit: the window stops the game, reports it and starts the next one or
  // returns to the demo.
  virtual void GameOver() = 0;
};

}  // namespace rules
