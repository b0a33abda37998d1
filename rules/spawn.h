// SPDX-License-Identifier: GPL-3.0-or-later
// The draw of a new piece: its type, with uneven odds, and its base column, then its four cells.
#pragma once

#include "forms/forms.h"
#include "rules/board.h"

namespace rules {

// Type 1 to 7. A random number r gives R = round(r * 27 + 1) and t = round(R / 4), halves to
// even; t = 0 (R = 1 or 2) draws again. So the types weigh 3 : 5 : 3 : 5 : 3 : 5 : 1.5.
int DrawType(forms::Random& random);
// One draw of the type procedure from a given number: 0 means draw again.
int TypeFromNumber(float r);

// The column multiplier m of a type: the base column runs 1 to m + 1 and never reaches column 15.
int ColumnMultiplier(int type);
// Base column 1 to m + 1 from round(r * m + 1); the two ends come half as often.
int ColumnFromNumber(float r, int multiplier);
int DrawColumn(forms::Random& random, int type);

// The four cells of a type at base column h, in the order that decides the turn.
Piece SpawnCells(int type, int h);

}  // namespace rules
