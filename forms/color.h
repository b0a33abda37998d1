// SPDX-License-Identifier: GPL-3.0-or-later
// Colour values in the window system's colour-reference layout 0x00BBGGRR.
#pragma once

#include <cstdint>

namespace forms {

using ColorRef = std::uint32_t;

constexpr ColorRef RGB(int red, int green, int blue) {
  return static_cast<ColorRef>(red & 0xFF) | (static_cast<ColorRef>(green & 0xFF) << 8) |
         (static_cast<ColorRef>(blue & 0xFF) << 16);
}

constexpr int RedOf(ColorRef color) {
  return static_cast<int>(color & 0xFF);
}
constexpr int GreenOf(ColorRef color) {
  return static_cast<int>((color >> 8) & 0xFF);
}
constexpr int BlueOf(ColorRef color) {
  return static_cast<int>((color >> 16) & 0xFF);
}

// Entry 0 to 15 of the classic sixteen-colour palette (0 black ... 15 bright white).
ColorRef QBColor(int number);

}  // namespace forms
