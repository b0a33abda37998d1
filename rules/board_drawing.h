// SPDX-License-Identifier: GPL-3.0-or-later
// The board and the piece as the playfield draws them: the piece's four places, and the board's
// filled cells, each in its own colour.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "drawing/geometry.h"
#include "drawing/palette.h"
#include "drawing/playfield.h"
#include "rules/board.h"

namespace rules {

static_assert(kColumns == drawing::kColumns && kRows == drawing::kRows,
              "the playfield draws the board's cells");
static_assert(kPieceCells == std::tuple_size_v<drawing::PiecePlaces>);

inline drawing::PiecePlaces Places(const Piece& piece) {
  drawing::PiecePlaces places;
  for (int i = 1; i <= kPieceCells; ++i)
    places[static_cast<std::size_t>(i - 1)] = {piece(i).X, piece(i).Y};
  return places;
}

// The filled cells of a board, column by column; lives as long as the redraw that takes it.
class BoardBlocks {
 public:
  explicit BoardBlocks(const Board& board) {
    for (int x = 1; x <= kColumns; ++x)
      for (int y = 1; y <= kRows; ++y)
        if (board(x, y).Filled)
          blocks_[count_++] = {{static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)},
                               drawing::ToColorIndex(board(x, y).Color)};
  }
  std::span<const drawing::BoardBlock> All() const { return {blocks_.data(), count_}; }

 private:
  std::array<drawing::BoardBlock, kColumns * kRows> blocks_{};
  std::size_t count_ = 0;
};

}  // namespace rules
