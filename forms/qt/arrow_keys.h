// SPDX-License-Identifier: GPL-3.0-or-later
// The arrow keys as the form's key handler receives them: key codes 37 to 40 and shift bits.
#pragma once

#include <optional>

#include <Qt>

namespace forms::qt {

struct KeyDown {
  int key_code = 0;
  int shift = 0;
};

// Empty for every key but the four arrows.
std::optional<KeyDown> ArrowKeyDown(int qt_key, Qt::KeyboardModifiers modifiers);

}  // namespace forms::qt
