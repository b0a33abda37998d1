// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and moving the active piece, shared by the fall tick and the arrow keys.
#include "drawing/palette.h"
#include "forms/rounding.h"
#include "rules/game.h"

namespace rules {

bool Game::IsPieceCell(int x, int y, int except_index) const {
  for (int i = 1; i <= kPieceCells; ++i)
    if (i != except_index && Piece(i).X == x && Piece(i).Y == y) return true;
  return false;
}

bool Game::PieceCanFall() const {
  for (int i = 1; i <= kPieceCells; ++i)
    if (!Piece(i).CanFall) return false;
  return true;
}

// All four old cells are freed before any new one is marked, so cells the piece covers before
// and after the move stay filled.
void Game::MovePiece(int dx, int dy) {
  FreePiece();
  playfield_.DrawPiece(Piece, 0);
  for (int i = 1; i <= kPieceCells; ++i) {
    Piece(i).X = forms::ToInt16(Piece(i).X + dx);
    Piece(i).Y = forms::ToInt16(Piece(i).Y + dy);
  }
  MarkPiece();
  playfield_.DrawPiece(Piece, drawing::ToColorIndex(PieceType));
}

void Game::FreePiece() {
  for (int i = 1; i <= kPieceCells; ++i) Board(Piece(i).X, Piece(i).Y) = BoardCell{};
}

void Game::MarkPiece() {
  for (int i = 1; i <= kPieceCells; ++i) Board(Piece(i).X, Piece(i).Y) = BoardCell{true, PieceType};
}

}  // namespace rules
