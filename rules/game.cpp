// SPDX-License-Identifier: GPL-3.0-or-later
// Starting, pausing and ending a game.
#include "rules/game.h"

namespace rules {

void Game::Start() {
  board_.Empty();
  running_ = true;
  falling_ = false;
  first_piece_ = true;
  level_ = 1;
  // Counting the start as a row from -1 gives 0 rows, and 0 being a tenth row, also the level
  // and the first fall interval, through the same path as every later row.
  rows_ = -1;
  AddRow();
  paused_ = false;
}

void Game::Stop() {
  running_ = false;
  paused_ = false;
}

void Game::SetPaused(bool on) {
  paused_ = on && running_;
}

}  // namespace rules
