// SPDX-License-Identifier: GPL-3.0-or-later
// Where board cells sit on the playfield picture box, in pixels of its drawing area.
#pragma once

#include <cstdint>

namespace drawing {

// The playfield's cells: 15 columns by 30 rows, each numbered from 1.
inline constexpr int kColumns = 15;
inline constexpr int kRows = 30;
inline constexpr int kCellPixels = 5;
// Outer size of the playfield picture box, in window pixels.
inline constexpr int kPictureWidth = 85;
inline constexpr int kPictureHeight = 160;

// Cell (X, Y) is the 5 by 5 square centred on pixel (5X, 5Y).
constexpr std::int16_t CellCentre(int n) {
  return static_cast<std::int16_t>(kCellPixels * n);
}
constexpr std::int16_t CellFirst(int n) {
  return static_cast<std::int16_t>(kCellPixels * n - 2);
}
constexpr std::int16_t CellLast(int n) {
  return static_cast<std::int16_t>(kCellPixels * n + 2);
}

}  // namespace drawing
