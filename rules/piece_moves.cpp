// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and moving the active piece, shared by the fall tick and the arrow keys.
#include "drawing/palette.h"
#include "forms/rounding.h"
#include "rules/board_drawing.h"
#include "rules/game.h"

namespace rules {

bool Game::IsPieceCell(int x, int y, int except_index) const {
  for (int i = 1; i <= kPieceCells; ++i)
    if (i != except_index && piece_(i).X == x && piece_(i).Y == y) return true;
  return false;
}

bool Game::PieceCanFall() const {
  for (int i = 1; i <= kPieceCells; ++i)
    if (!piece_(i).CanFall) return false;
  return true;
}

// All four old cells are freed before any new one is marked, so cells the piece covers before
// and after the move stay filled.
void Game::MovePiece(int dx, int dy) {
  FreePiece();
  playfield_.DrawPiece(Places(piece_), 0);
  for (int i = 1; i <= kPieceCells; ++i) {
    piece_(i).X = forms::ToInt16(piece_(i).X + dx);
    piece_(i).Y = forms::ToInt16(piece_(i).Y + dy);
  }
  MarkPiece();
  playfield_.DrawPiece(Places(piece_), drawing::ToColorIndex(piece_type_));
}

void Game::FreePiece() {
  for (int i = 1; i <= kPieceCells; ++i) board_(piece_(i).X, piece_(i).Y) = BoardCell{};
}

void Game::MarkPiece() {
  for (int i = 1; i <= kPieceCells; ++i)
    board_(piece_(i).X, piece_(i).Y) = BoardCell{true, piece_type_};
}

}  // namespace rules
