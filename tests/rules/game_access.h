// SPDX-License-Identifier: GPL-3.0-or-later
// Writes a game's state directly, for tests and benchmarks that set up a position play would
// take many ticks to reach: blocks on the board, a piece at a place, a count near a tenth row;
// and reaches the steps that a tick or a key take one after another. The game itself only ever
// changes through its operations.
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

  // The steps of a tick and of a key, one at a time.
  bool IsPieceCell(int x, int y, int except_index) const {
    return game_.IsPieceCell(x, y, except_index);
  }
  bool PieceCanFall() const { return game_.PieceCanFall(); }
  void MovePiece(int dx, int dy) { game_.MovePiece(dx, dy); }
  bool PieceFits(const ::rules::Piece& cells) const { return game_.PieceFits(cells); }
  bool CanMove(int dx, int dy) const { return game_.CanMove(dx, dy); }
  bool CanRotate() const { return game_.CanRotate(); }
  void ClearFullRows() { game_.ClearFullRows(); }
  void AddRow() { game_.AddRow(); }

 private:
  Game& game_;
};

}  // namespace rules::testing
