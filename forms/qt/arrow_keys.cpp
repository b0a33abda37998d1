// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/arrow_keys.h"

#include "forms/forms.h"

namespace forms::qt {

// Translates a Qt arrow key and its modifiers into the key code and shift bits that the form's key
// handler takes.
std::optional<KeyDown> ArrowKeyDown(int qt_key, Qt::KeyboardModifiers modifiers) {
  int key_code = 0;
  switch (qt_key) {
    case Qt::Key_Left:
      key_code = kKeyLeft;
      break;
    case Qt::Key_Up:
      key_code = kKeyUp;
      break;
    case Qt::Key_Right:
      key_code = kKeyRight;
      break;
    case Qt::Key_Down:
      key_code = kKeyDown;
      break;
    default:
      // Lets the caller tell other keys from an arrow.
      return std::nullopt;
  }
  int shift = 0;
  // Modifiers combine: Shift with Ctrl sets both masks.
  if (modifiers.testFlag(Qt::ShiftModifier)) shift |= kShiftMask;
  if (modifiers.testFlag(Qt::ControlModifier)) shift |= kCtrlMask;
  if (modifiers.testFlag(Qt::AltModifier)) shift |= kAltMask;
  return KeyDown{key_code, shift};
}

}  // namespace forms::qt
