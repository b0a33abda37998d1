// SPDX-License-Identifier: GPL-3.0-or-later
// The fall tick and the placing of each new piece.
#include "drawing/palette.h"
#include "forms/rounding.h"
#include "rules/game.h"
#include "rules/spawn.h"

namespace rules {

void Game::FallTick() {
  if (!Falling && !NextPiece()) return;  // the game has ended; a new one may have begun

  for (int i = 1; i <= kPieceCells; ++i) Piece(i).CanFall = false;
  for (int i = 1; i <= kPieceCells; ++i) {
    PieceCell& cell = Piece(i);
    if (cell.Y < kRows)
      cell.CanFall = !Board(cell.X, cell.Y + 1).Filled || IsPieceCell(cell.X, cell.Y + 1, i);
  }
  Falling = PieceCanFall();
  if (Falling) MovePiece(0, 1);

  // A piece just placed that cannot fall enters the board here; otherwise it is marked already.
  MarkPiece();
  playfield_.DrawPiece(Piece, drawing::ToColorIndex(PieceType));
}

bool Game::NextPiece() {
  forms::Random& random = runtime_.Rng();
  random.Randomize();
  if (FirstPiece) {
    FirstPiece = false;
  } else {
    for (int i = 1; i <= kPieceCells; ++i) Board(Piece(i).X, Piece(i).Y).Filled = true;
    ClearFullRows();
  }
  playfield_.RedrawBoard(Board);

  const int type = DrawType(random);
  const ::rules::Piece cells = SpawnCells(type, DrawColumn(random, type));
  if (!PieceFits(cells)) {
    window_.GameOver();
    return false;
  }
  Piece = cells;
  PieceType = forms::ToInt16(type);
  return true;
}

bool Game::PieceFits(const ::rules::Piece& cells) const {
  for (int i = 1; i <= kPieceCells; ++i)
    if (!Board::OnBoard(cells(i).X, cells(i).Y)) return false;
  for (int i = 1; i <= kPieceCells; ++i)
    if (Board(cells(i).X, cells(i).Y).Filled) return false;
  return true;
}

}  // namespace rules
