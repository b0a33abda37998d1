// SPDX-License-Identifier: GPL-3.0-or-later
// The palette: a fill and a border colour for each index 0 to 7. Index 0 is the playfield's
// background; 1 to 7 are the piece types.
#pragma once

#include <array>
#include <cstdint>

#include "forms/color.h"

namespace drawing {

inline constexpr int kPaletteSize = 8;
inline constexpr int kFill = 1;
inline constexpr int kBorder = 2;

// Palette indices are 8 bits wide; a PieceType or a board cell's Color narrows through here.
constexpr std::uint8_t ToColorIndex(int value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}

class Palette {
 public:
  // All black until filled.
  Palette() = default;

  // Fills every entry once, in a fixed order: index 0 from the background colour, then the fill
  // and border of 1 to 5, then the fills of 6 and 7, whose borders stay black.
  void Fill(forms::ColorRef background);

  // part is kFill or kBorder.
  forms::ColorRef Colors(int index, int part) const {
    return entries_[static_cast<std::size_t>(index)][static_cast<std::size_t>(part - 1)];
  }

 private:
  std::array<std::array<forms::ColorRef, 2>, kPaletteSize> entries_{};
};

}  // namespace drawing
