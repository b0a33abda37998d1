// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/pixels.h"

#include <algorithm>
#include <cstdlib>

namespace forms {

Pixels::Pixels(int width, int height, ColorRef back_color) : back_color_(back_color) {
  Resize(width, height);
}

void Pixels::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  data_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), back_color_);
}

void Pixels::Clear() {
  std::fill(data_.begin(), data_.end(), back_color_);
}

// Bresenham's walk from the start towards the end, stopping before the end pixel; a line whose
// ends coincide draws nothing.
void Pixels::SlantedLine(int x1, int y1, int x2, int y2, ColorRef color) {
  const int dx = std::abs(x2 - x1);
  const int dy = -std::abs(y2 - y1);
  const int step_x = x1 < x2 ? 1 : -1;
  const int step_y = y1 < y2 ? 1 : -1;
  int error = dx + dy;
  int x = x1;
  int y = y1;
  while (x != x2 || y != y2) {
    Plot(x, y, color);
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += step_x;
    }
    if (twice <= dx) {
      error += dx;
      y += step_y;
    }
  }
}

}  // namespace forms
