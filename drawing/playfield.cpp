// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/playfield.h"

#include <algorithm>

namespace drawing {

// Five calls on the surface. The box covers the whole square; each line leaves out its end
// pixel, so the left, top and right edges stop one short and the bottom edge is drawn one pixel
// past the square's corner to reach it. Net: a 16-pixel ring around a 3 by 3 centre.
void Playfield::DrawStamps() {
  constexpr int l = 0;
  constexpr int t = 0;
  constexpr int r = kCellPixels - 1;
  constexpr int b = kCellPixels - 1;
  forms::Pixels square(kCellPixels, kCellPixels, 0);
  for (int index = 0; index < kPaletteSize; ++index) {
    const forms::ColorRef fill = palette_.Colors(index, kFill);
    const forms::ColorRef border = palette_.Colors(index, kBorder);
    square.FillBox(l, t, r, b, fill);
    square.Line(l, t, l, b, border);
    square.Line(l, t, r, t, border);
    square.Line(r, t, r, b, border);
    square.Line(l, b, r + 1, b, border);
    std::copy_n(square.Data(), stamps_[static_cast<std::size_t>(index)].pixels.size(),
                stamps_[static_cast<std::size_t>(index)].pixels.begin());
  }
  stamps_drawn_ = true;
}

void Playfield::DrawCell(std::int16_t x, std::int16_t y, std::uint8_t color_index) {
  picture_.PaintPicture(StampFor(color_index), CellFirst(x), CellFirst(y));
}

void Playfield::DrawPiece(const PiecePlaces& cells, std::uint8_t color_index) {
  for (const CellPlace& cell : cells) DrawCell(cell.x, cell.y, color_index);
}

void Playfield::RedrawBoard(std::span<const BoardBlock> blocks) {
  picture_.Clear();
  for (const BoardBlock& block : blocks) DrawCell(block.place.x, block.place.y, block.color_index);
}

void Playfield::FillRow(std::int16_t y, forms::ColorRef color) {
  picture_.Box(CellFirst(1), CellFirst(y), CellLast(kColumns), CellLast(y), color);
}

}  // namespace drawing
