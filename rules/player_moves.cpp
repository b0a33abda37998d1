// SPDX-License-Identifier: GPL-3.0-or-later
// The arrow keys: moves of one cell and quarter turns about a pivot cell.
#include <array>

#include "drawing/palette.h"
#include "forms/rounding.h"
#include "rules/board_drawing.h"
#include "rules/game.h"

namespace rules {
namespace {

// The cell each type turns about; the square (type 3) does not turn.
constexpr int kNoPivot = 0;
constexpr std::array<int, 8> kPivot = {kNoPivot, 2, 2, kNoPivot, 2, 1, 2, 2};
constexpr int kSquare = 3;

struct Cell {
  int x;
  int y;
};

// A cell right of the pivot goes above it, one above goes to its left: counter-clockwise with
// rows growing downward. Four turns bring every cell back.
Cell Turned(int x, int y, int px, int py) {
  return {px + (y - py), py - (x - px)};
}

}  // namespace

void Game::KeyDown(int key_code, int /*shift*/) {
  // Before the first piece of a game, Piece still holds the last game's piece: moving it would
  // write blocks into the new board that the player never saw.
  if (!running_ || first_piece_) return;
  switch (key_code) {
    case forms::kKeyRight:
      if (CanMove(1, 0)) MovePiece(1, 0);
      break;
    case forms::kKeyLeft:
      if (CanMove(-1, 0)) MovePiece(-1, 0);
      break;
    case forms::kKeyDown:
      if (CanMove(0, 1)) MovePiece(0, 1);
      break;
    case forms::kKeyUp:
      if (CanRotate()) {
        playfield_.DrawPiece(Places(piece_), 0);
        RotatePiece();
        playfield_.DrawPiece(Places(piece_), drawing::ToColorIndex(piece_type_));
      }
      break;
    default:
      break;
  }
}

bool Game::CanMove(int dx, int dy) const {
  for (int i = 1; i <= kPieceCells; ++i) {
    const int x = piece_(i).X + dx;
    const int y = piece_(i).Y + dy;
    if (!::rules::Board::OnBoard(x, y)) return false;
    if (board_(x, y).Filled && !IsPieceCell(x, y, 0)) return false;
  }
  return PieceCanFall();
}

bool Game::CanRotate() const {
  if (piece_type_ < 1 || piece_type_ > 7) return false;
  if (piece_type_ == kSquare) return true;
  const PieceCell& pivot = piece_(kPivot[static_cast<std::size_t>(piece_type_)]);
  for (int i = 1; i <= kPieceCells; ++i) {
    const Cell turned = Turned(piece_(i).X, piece_(i).Y, pivot.X, pivot.Y);
    if (!::rules::Board::OnBoard(turned.x, turned.y)) return false;
    if (board_(turned.x, turned.y).Filled && !IsPieceCell(turned.x, turned.y, 0)) return false;
  }
  return true;
}

void Game::RotatePiece() {
  if (piece_type_ < 1 || piece_type_ > 7 || piece_type_ == kSquare) return;
  const PieceCell pivot = piece_(kPivot[static_cast<std::size_t>(piece_type_)]);
  FreePiece();
  for (int i = 1; i <= kPieceCells; ++i) {
    const Cell turned = Turned(piece_(i).X, piece_(i).Y, pivot.X, pivot.Y);
    piece_(i).X = forms::ToInt16(turned.x);
    piece_(i).Y = forms::ToInt16(turned.y);
  }
  MarkPiece();
}

}  // namespace rules
