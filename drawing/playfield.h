// Drawing the board on the playfield picture box: one cell, the active piece, the whole board.
#pragma once

#include <cstdint>

#include "drawing/palette.h"
#include "forms/forms.h"
#include "rules/board.h"

namespace drawing {

class Playfield {
 public:
  Playfield(forms::PictureBox& picture, const Palette& palette)
      : picture_(picture), palette_(palette) {}

  // A filled square in the fill colour with a one-pixel ring in the border colour. Index 0
  // erases the cell to background. The coordinates are not checked.
  void DrawCell(std::int16_t x, std::int16_t y, std::uint8_t color_index);
  // The four cells of the piece, cell 1 to 4, in one palette index.
  void DrawPiece(const rules::Piece& piece, std::uint8_t color_index);
  // Clears the surface and draws every filled cell in its own colour.
  void RedrawBoard(const rules::Board& board);
  // A borderless bar over the fifteen cells of row y, as the row flash shows it.
  void FillRow(std::int16_t y, forms::ColorRef color);

  forms::PictureBox& Picture() { return picture_; }
  const Palette& Colors() const { return palette_; }

 private:
  forms::PictureBox& picture_;
  const Palette& palette_;
};

}  // namespace drawing
