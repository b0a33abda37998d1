// The retained drawing surface as a plain pixel buffer. Both the Qt and the headless picture box
// draw into one of these, so the pixel rules below are written exactly once:
// - a filled box covers every pixel between its two corners, both corners included;
// - a line covers its start pixel and every pixel up to its end pixel, but not the end pixel.
// Pixels outside the buffer are silently left out.
#pragma once

#include <cstddef>
#include <vector>

#include "forms/color.h"

namespace forms {

class Pixels {
 public:
  Pixels() = default;
  Pixels(int width, int height, ColorRef back_color);

  // A new size starts out cleared to the background colour.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  ColorRef BackColor() const { return back_color_; }
  void SetBackColor(ColorRef color) { back_color_ = color; }

  void Clear();
  void FillBox(int x1, int y1, int x2, int y2, ColorRef color);
  void Line(int x1, int y1, int x2, int y2, ColorRef color);

  ColorRef At(int x, int y) const { return data_[static_cast<std::size_t>(y * width_ + x)]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  const ColorRef* Data() const { return data_.data(); }

  bool operator==(const Pixels&) const = default;

 private:
  void Plot(int x, int y, ColorRef color) {
    if (Contains(x, y)) data_[static_cast<std::size_t>(y * width_ + x)] = color;
  }

  int width_ = 0;
  int height_ = 0;
  ColorRef back_color_ = 0;
  std::vector<ColorRef> data_;
};

}  // namespace forms
