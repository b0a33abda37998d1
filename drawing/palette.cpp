// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/palette.h"

namespace drawing {

void Palette::Fill(forms::ColorRef background) {
  using forms::QBColor;
  auto set = [this](int index, int part, forms::ColorRef color) {
    entries_[static_cast<std::size_t>(index)][static_cast<std::size_t>(part - 1)] = color;
  };
  set(0, kFill, background);
  set(0, kBorder, background);
  set(1, kFill, QBColor(7));  // light grey
  set(1, kBorder, QBColor(8));
  set(2, kFill, QBColor(12));  // light red
  set(2, kBorder, QBColor(4));
  set(3, kFill, QBColor(13));  // light magenta
  set(3, kBorder, QBColor(5));
  set(4, kFill, QBColor(9));  // light blue
  set(4, kBorder, QBColor(1));
  set(5, kFill, QBColor(10));  // light green
  set(5, kBorder, QBColor(2));
  set(6, kFill, forms::RGB(255, 255, 0));  // yellow, also the row flash
  set(7, kFill, forms::RGB(0, 255, 255));  // cyan, the middle bar of the row flash
}

}  // namespace drawing
