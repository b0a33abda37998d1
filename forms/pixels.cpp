// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/pixels.h"

#include <algorithm>

namespace forms {

// Sizes and clears the pixel buffer; both fill it with the background colour and mark all of it as
// drawn.
Pixels::Pixels(int width, int height, ColorRef back_color) : back_color_(back_color) {
  Resize(width, height);
}

void Pixels::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Overwrites old pixels too, so no drawing survives a resize.
  data_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), back_color_);
  MarkAll();
}

void Pixels::Clear() {
  std::fill(data_.begin(), data_.end(), back_color_);
  MarkAll();
}

}  // namespace forms
