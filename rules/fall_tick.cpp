// SPDX-License-Identifier: GPL-3.0-or-later
// The fall tick and the placing of each new piece.
#include "drawing/palette.h"
#include "forms/rounding.h"
#include "rules/board_drawing.h"
#include "rules/game.h"
#include "rules/spawn.h"

namespace rules {

// A piece that cannot fall stays active until the next tick, when the false falling_ sends it
// through NextPiece to be locked. A new piece is tested in the tick that places it, so one spawned
// on row 1 with room below ends that tick on row 2.
FallTickEnd Game::FallTick() {
  if (!falling_ && !NextPiece()) return FallTickEnd::GameOver;

  for (int i = 1; i <= kPieceCells; ++i) piece_(i).CanFall = false;
  for (int i = 1; i <= kPieceCells; ++i) {
    PieceCell& cell = piece_(i);
    // The row test comes first because row 31 is off the board. A filled cell below that belongs
    // to the piece itself does not block it.
    if (cell.Y < kRows)
      cell.CanFall = !board_(cell.X, cell.Y + 1).Filled || IsPieceCell(cell.X, cell.Y + 1, i);
  }
  falling_ = PieceCanFall();
  if (falling_) MovePiece(0, 1);

  // A piece just placed that cannot fall enters the board here; otherwise it is marked already.
  MarkPiece();
  playfield_.DrawPiece(Places(piece_), drawing::ToColorIndex(piece_type_));
  return FallTickEnd::GameGoesOn;
}

bool Game::NextPiece() {
  forms::Random& random = runtime_.Rng();
  random.Randomize();
  if (first_piece_) {
    first_piece_ = false;
  } else {
    for (int i = 1; i <= kPieceCells; ++i) board_(piece_(i).X, piece_(i).Y).Filled = true;
    ClearFullRows();
  }
  playfield_.RedrawBoard(BoardBlocks(board_).All());

  const int type = DrawType(random);
  const ::rules::Piece cells = SpawnCells(type, DrawColumn(random, type));
  // On failure piece_ and piece_type_ keep the previous piece's values.
  if (!PieceFits(cells)) return false;
  piece_ = cells;
  piece_type_ = forms::ToInt16(type);
  return true;
}

bool Game::PieceFits(const ::rules::Piece& cells) const {
  // The bounds of all four cells are settled first, because the second loop reads the board at
  // them.
  for (int i = 1; i <= kPieceCells; ++i)
    if (!::rules::Board::OnBoard(cells(i).X, cells(i).Y)) return false;
  for (int i = 1; i <= kPieceCells; ++i)
    if (board_(cells(i).X, cells(i).Y).Filled) return false;
  return true;
}

}  // namespace rules
