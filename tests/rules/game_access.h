// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a game's state directly, for tests and benchmarks that set up a position play would
// take many ticks to reach: blocks on the board, a piece at a place, a count near a tenth row.
// The game itself only ever changes through its operations.
#pragma once

#include <cstdint>

#include "rules/game.h"

namespace rules::testing {

class GameAccess {
 public:
  explicit GameAccess(Game& game) : game_(game) {}

  ::rules::Board& Board() { return game_.board_; }
  ::rules::Piece& Piece() { return game_.piece_; }
  std::int16_t& PieceType() { return game_.piece_type_; }
  std::int16_t& Rows() { return game_.rows_; }
  std::int16_t& Level() { return game_.level_; }
  bool& Falling() { return game_.falling_; }
  bool& FirstPiece() { return game_.first_piece_; }

 private:
  Game& game_;
};

}  // namespace rules::testing
