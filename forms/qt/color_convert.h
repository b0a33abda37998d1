// SPDX-License-Identifier: GPL-3.0-or-later
// ColorRef (0x00BBGGRR) to and from Qt's colours, in one place.
#pragma once

#include <QColor>

#include "forms/color.h"

namespace forms::qt {

QColor ToQColor(ColorRef color);
QRgb ToQRgb(ColorRef color);
ColorRef ToColorRef(const QColor& color);

}  // namespace forms::qt
