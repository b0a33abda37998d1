// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the board on the playfield picture box: one cell, the active piece, the whole board.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "drawing/geometry.h"
#include "drawing/palette.h"
#include "forms/forms.h"

namespace drawing {

// A cell of the playfield: its column and row, from 1.
struct CellPlace {
  std::int16_t x = 0;
  std::int16_t y = 0;
};

// The four cells of the active piece, cell 1 to 4.
using PiecePlaces = std::array<CellPlace, 4>;

// A block on the board, in the palette index it is drawn in.
struct BoardBlock {
  CellPlace place;
  std::uint8_t color_index = 0;
};

class Playfield {
 public:
  Playfield(forms::PictureBox& picture, const Palette& palette)
      : picture_(picture), palette_(palette) {}

  // A filled square in the fill colour with a one-pixel ring in the border colour. Index 0
  // erases the cell to background. The coordinates are not checked.
  //
  // The five drawing calls that make a cell are made once per colour, into a small stamp, and
  // the stamp is copied to the cell: the same pixels, at a fraction of the cost when the whole
  // board is redrawn after every locked piece.
  void DrawCell(std::int16_t x, std::int16_t y, std::uint8_t color_index);
  // The four cells of the piece, cell 1 to 4, in one palette index.
  void DrawPiece(const PiecePlaces& cells, std::uint8_t color_index);
  // Clears the surface and draws each of these blocks in its own colour.
  void RedrawBoard(std::span<const BoardBlock> blocks);
  // A borderless bar over the fifteen cells of row y, as the row flash shows it.
  void FillRow(std::int16_t y, forms::ColorRef color);

  forms::PictureBox& Picture() { return picture_; }
  const Palette& Colors() const { return palette_; }

 private:
  using Stamp = forms::Block<kCellPixels, kCellPixels>;
  // The stamps are drawn at the first cell: the window fills the palette once, at start-up,
  // after it has built the playfield and before anything is drawn.
  const Stamp& StampFor(std::uint8_t color_index) {
    if (!stamps_drawn_) DrawStamps();
    return stamps_[color_index];
  }
  void DrawStamps();

  forms::PictureBox& picture_;
  const Palette& palette_;
  std::array<Stamp, kPaletteSize> stamps_{};
  bool stamps_drawn_ = false;
};

}  // namespace drawing
