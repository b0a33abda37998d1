// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/color.h"

#include <array>

namespace forms {

ColorRef QBColor(int number) {
  // Grey 7 (192) is lighter than grey 8 (128).
  static constexpr std::array<ColorRef, 16> kClassic = {
      RGB(0, 0, 0),       RGB(0, 0, 128),   RGB(0, 128, 0),   RGB(0, 128, 128),
      RGB(128, 0, 0),     RGB(128, 0, 128), RGB(128, 128, 0), RGB(192, 192, 192),
      RGB(128, 128, 128), RGB(0, 0, 255),   RGB(0, 255, 0),   RGB(0, 255, 255),
      RGB(255, 0, 0),     RGB(255, 0, 255), RGB(255, 255, 0), RGB(255, 255, 255),
  };
  // The mask keeps the low four bits, so no number indexes past the table: 16 gives entry 0, -1
  // gives 15.
  return kClassic[static_cast<unsigned>(number) & 15u];
}

}  // namespace forms
