// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/color_convert.h"

namespace forms::qt {

// Converts colours channel by channel between ColorRef and QColor; alpha is dropped on the way
// back.
QColor ToQColor(ColorRef color) {
  return QColor(RedOf(color), GreenOf(color), BlueOf(color));
}

ColorRef ToColorRef(const QColor& color) {
  return RGB(color.red(), color.green(), color.blue());
}

}  // namespace forms::qt
