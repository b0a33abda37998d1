// SPDX-License-Identifier: GPL-3.0-or-later
// FontStyle to QFont, with the fallback for faces the machine lacks.
#pragma once

#include <QFont>

#include "forms/form_layout.h"

namespace forms::qt {

// Starts from `font` and changes what the layout names; an empty family and zero points keep it.
QFont ToFont(const FontStyle& layout, QFont font);

// The classic small sans face of desktop forms is seldom installed: map it to metric-alike faces
// first, so captions fit the places laid out for it. Call once, after the QApplication exists.
void InstallFontSubstitutes();

}  // namespace forms::qt
