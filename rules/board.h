// SPDX-License-Identifier: GPL-3.0-or-later
// The plain data of a game: the board and the active piece. Drawing reads these types too, so
// this header includes nothing of ours.
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

namespace rules {

inline constexpr int kColumns = 15;
inline constexpr int kRows = 30;
inline constexpr int kPieceCells = 4;

struct BoardCell {
  bool Filled = false;
  std::int32_t Color = 0;  // palette index: 0 when free, else the type of the piece that left it
};

// Where cell (X, Y), both from 1, lies in a grid of the board's size stored column by column.
constexpr std::size_t CellIndex(int x, int y) {
  return static_cast<std::size_t>((x - 1) * kRows + (y - 1));
}

// Indexed (X, Y) from 1: X the column from the left, Y the row from the top. Debug builds stop
// at any read off the board: row 31 of one column would otherwise quietly be row 1 of the next.
class Board {
 public:
  BoardCell& operator()(int x, int y) {
    assert(OnBoard(x, y));
    return cells_[CellIndex(x, y)];
  }
  const BoardCell& operator()(int x, int y) const {
    assert(OnBoard(x, y));
    return cells_[CellIndex(x, y)];
  }

  // Column by column, and within a column row by row.
  void Empty() {
    for (int x = 1; x <= kColumns; ++x)
      for (int y = 1; y <= kRows; ++y) (*this)(x, y) = BoardCell{};
  }

  static constexpr bool OnBoard(int x, int y) {
    return x >= 1 && x <= kColumns && y >= 1 && y <= kRows;
  }

 private:
  std::array<BoardCell, kColumns * kRows> cells_{};
};

struct PieceCell {
  std::int16_t X = 0;
  std::int16_t Y = 0;
  bool CanFall = false;  // as the last fall tick found it, before that tick moved the piece
};

// Four cells indexed from 1, in the order spawning listed them; the turn pivot depends on it.
class Piece {
 public:
  PieceCell& operator()(int i) { return cells_[static_cast<std::size_t>(i - 1)]; }
  const PieceCell& operator()(int i) const { return cells_[static_cast<std::size_t>(i - 1)]; }

  bool operator==(const Piece&) const = default;

 private:
  std::array<PieceCell, kPieceCells> cells_{};
};

inline bool operator==(const PieceCell& a, const PieceCell& b) {
  return a.X == b.X && a.Y == b.Y && a.CanFall == b.CanFall;
}

}  // namespace rules
