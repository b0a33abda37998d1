// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/spawn.h"

#include <array>

#include "forms/rounding.h"

namespace rules {
namespace {

struct Offset {
  int dx;
  int row;
};

struct SpawnShape {
  int multiplier;
  std::array<Offset, kPieceCells> cells;  // (column offset from h, row)
};

constexpr std::array<SpawnShape, 7> kSpawnTable = {{
    {10, {{{0, 1}, {1, 1}, {2, 1}, {3, 1}}}},  // 1: four side by side
    {11, {{{0, 1}, {1, 1}, {2, 1}, {1, 2}}}},  // 2: three, one under the middle
    {12, {{{0, 1}, {1, 1}, {0, 2}, {1, 2}}}},  // 3: the square
    {12, {{{0, 1}, {1, 1}, {1, 2}, {1, 3}}}},  // 4: the right one goes on down
    {12, {{{0, 1}, {1, 1}, {0, 2}, {0, 3}}}},  // 5: the left one goes on down
    {12, {{{0, 2}, {0, 3}, {1, 1}, {1, 2}}}},  // 6: right column higher
    {12, {{{0, 1}, {0, 2}, {1, 2}, {1, 3}}}},  // 7: left column higher
}};

}  // namespace

int TypeFromNumber(float r) {
  const float x = r * 27.0f + 1.0f;
  const int big_r = forms::RoundHalfEven(x);
  return forms::RoundHalfEven(big_r / 4.0);
}

int DrawType(forms::Random& random) {
  for (;;) {
    const int t = TypeFromNumber(random.Rnd());
    if (t > 0) return t;
  }
}

int ColumnMultiplier(int type) {
  return kSpawnTable[static_cast<std::size_t>(type - 1)].multiplier;
}

int ColumnFromNumber(float r, int multiplier) {
  return forms::RoundHalfEven(r * static_cast<float>(multiplier) + 1.0f);
}

int DrawColumn(forms::Random& random, int type) {
  return ColumnFromNumber(random.Rnd(), ColumnMultiplier(type));
}

Piece SpawnCells(int type, int h) {
  Piece cells;
  const SpawnShape& shape = kSpawnTable[static_cast<std::size_t>(type - 1)];
  for (int i = 1; i <= kPieceCells; ++i) {
    const Offset& offset = shape.cells[static_cast<std::size_t>(i - 1)];
    cells(i).X = forms::ToInt16(h + offset.dx);
    cells(i).Y = forms::ToInt16(offset.row);
    cells(i).CanFall = false;
  }
  return cells;
}

}  // namespace rules
