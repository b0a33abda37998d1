#include "drawing/playfield.h"

#include "drawing/geometry.h"

namespace drawing {

// Five calls on the surface. The box covers the whole square; each line leaves out its end
// pixel, so the left, top and right edges stop one short and the bottom edge is drawn one pixel
// past the square's corner to reach it. Net: a 16-pixel ring around a 3 by 3 centre.
void Playfield::DrawCell(std::int16_t x, std::int16_t y, std::uint8_t color_index) {
  const float l = CellFirst(x);
  const float r = CellLast(x);
  const float t = CellFirst(y);
  const float b = CellLast(y);
  const forms::ColorRef fill = palette_.Colors(color_index, kFill);
  const forms::ColorRef border = palette_.Colors(color_index, kBorder);
  picture_.Box(l, t, r, b, fill);
  picture_.Line(l, t, l, b, border);
  picture_.Line(l, t, r, t, border);
  picture_.Line(r, t, r, b, border);
  picture_.Line(l, b, r + 1, b, border);
}

void Playfield::DrawPiece(const rules::Piece& piece, std::uint8_t color_index) {
  for (int i = 1; i <= rules::kPieceCells; ++i) DrawCell(piece(i).X, piece(i).Y, color_index);
}

void Playfield::RedrawBoard(const rules::Board& board) {
  picture_.Clear();
  for (int x = 1; x <= rules::kColumns; ++x)
    for (int y = 1; y <= rules::kRows; ++y)
      if (board(x, y).Filled)
        DrawCell(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                 ToColorIndex(board(x, y).Color));
}

void Playfield::FillRow(std::int16_t y, forms::ColorRef color) {
  picture_.Box(CellFirst(1), CellFirst(y), CellLast(rules::kColumns), CellLast(y), color);
}

}  // namespace drawing
