// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>

#include "forms/forms.h"
#include "forms/rounding.h"

namespace forms {

// Keeps the pixel buffer as large as the area inside the border, and marks the box changed after
// each resize or clear.
PictureBox::PictureBox(int border_width, ColorRef back_color)
    : pixels_(0, 0, back_color), border_width_(border_width) {}

void PictureBox::SetOuterSize(int width, int height) {
  outer_width_ = width;
  outer_height_ = height;
  // Width 100 with border 2 leaves 96; a box narrower than its borders gets 0.
  pixels_.Resize(std::max(width - 2 * border_width_, 0), std::max(height - 2 * border_width_, 0));
  Resized();
  MarkChanged();
}

void PictureBox::Clear() {
  pixels_.Clear();
  MarkChanged();
}

}  // namespace forms
