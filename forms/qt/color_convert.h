// SPDX-License-Identifier: GPL-3.0-or-later
// ColorRef (0x00BBGGRR) to and from Qt's colours, in one place.
#pragma once

#include <QColor>

#include "forms/color.h"

namespace forms::qt {

QColor ToQColor(ColorRef color);
// Inline, since a frame of the picture box converts thousands of pixels.
inline QRgb ToQRgb(ColorRef color) {
  return qRgb(RedOf(color), GreenOf(color), BlueOf(color));
}
ColorRef ToColorRef(const QColor& color);

}  // namespace forms::qt
