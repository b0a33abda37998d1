// SPDX-License-Identifier: GPL-3.0-or-later
// The retained drawing surface as a plain pixel buffer. Both the Qt and the headless picture box
// draw into one of these, so the pixel rules below are written exactly once:
// - a filled box covers every pixel between its two corners, both corners included;
// - a line covers its start pixel and every pixel up to its end pixel, but not the end pixel.
// Pixels outside the buffer are silently left out. The buffer also keeps the rectangle drawn into
// since its owner last looked, so a screen can copy only what changed.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "forms/color.h"

namespace forms {

// A small picture of fixed size, row by row, for copying into a buffer many times over.
template <int W, int H>
struct Block {
  std::array<ColorRef, static_cast<std::size_t>(W* H)> pixels{};
};

// A rectangle of pixels, both corners included; a right edge left of the left one means empty.
struct PixelRect {
  int left = 0;
  int top = 0;
  int right = -1;
  int bottom = -1;

  bool Empty() const { return right < left || bottom < top; }
  int Width() const { return Empty() ? 0 : right - left + 1; }
  int Height() const { return Empty() ? 0 : bottom - top + 1; }
  bool operator==(const PixelRect&) const = default;
};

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
  inline void FillBox(int x1, int y1, int x2, int y2, ColorRef color);
  inline void Line(int x1, int y1, int x2, int y2, ColorRef color);
  // Copies a block in with its top-left pixel at (x, y).
  template <int W, int H>
  void Paint(const Block<W, H>& block, int x, int y);

  ColorRef At(int x, int y) const { return data_[static_cast<std::size_t>(y * width_ + x)]; }
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  const ColorRef* Data() const { return data_.data(); }

  // Where drawing has changed pixels since the last ResetDrawn (a clear or a resize counts as
  // all of it). Drawing the same colour again still counts: the buffer does not compare.
  const PixelRect& Drawn() const { return drawn_; }
  void ResetDrawn() { drawn_ = PixelRect{}; }

  // Equal pixels; what was drawn since the last look is not part of the picture.
  bool operator==(const Pixels& other) const {
    return width_ == other.width_ && height_ == other.height_ && back_color_ == other.back_color_ &&
           data_ == other.data_;
  }

 private:
  // A block that reaches past the edge, pixel by pixel; kept out of line so Paint stays small.
  template <int W, int H>
  [[gnu::noinline]] void PaintClipped(const Block<W, H>& block, int x, int y);
  // Level and upright lines are one span each.
  void Row(int y, int from_x, int to_x, ColorRef color);     // both ends included, clipped
  void Column(int x, int from_y, int to_y, ColorRef color);  // both ends included, clipped
  // Grows the drawn rectangle by one that lies inside the buffer already.
  void MarkDrawn(int left, int top, int right, int bottom) {
    if (drawn_.Empty()) {
      drawn_ = {left, top, right, bottom};
      return;
    }
    drawn_ = {std::min(drawn_.left, left), std::min(drawn_.top, top), std::max(drawn_.right, right),
              std::max(drawn_.bottom, bottom)};
  }
  void MarkAll() { drawn_ = {0, 0, width_ - 1, height_ - 1}; }

  void Plot(int x, int y, ColorRef color) {
    if (Contains(x, y)) data_[static_cast<std::size_t>(y * width_ + x)] = color;
  }

  int width_ = 0;
  int height_ = 0;
  ColorRef back_color_ = 0;
  std::vector<ColorRef> data_;
  PixelRect drawn_;
};

template <int W, int H>
inline void Pixels::Paint(const Block<W, H>& block, int x, int y) {
  const ColorRef* from = block.pixels.data();
  if (x < 0 || y < 0 || x + W > width_ || y + H > height_) return PaintClipped(block, x, y);
  MarkDrawn(x, y, x + W - 1, y + H - 1);
  ColorRef* to = data_.data() + static_cast<std::size_t>(y * width_ + x);
  // A copy of a known small size becomes a few wide moves; a block never overlaps the buffer.
  for (int row = 0; row < H; ++row, from += W, to += width_)
    std::memcpy(to, from, sizeof(ColorRef) * W);
}

template <int W, int H>
void Pixels::PaintClipped(const Block<W, H>& block, int x, int y) {
  const int left = std::max(x, 0);
  const int top = std::max(y, 0);
  const int right = std::min(x + W - 1, width_ - 1);
  const int bottom = std::min(y + H - 1, height_ - 1);
  if (left > right || top > bottom) return;
  MarkDrawn(left, top, right, bottom);
  for (int row = 0; row < H; ++row)
    for (int column = 0; column < W; ++column)
      Plot(x + column, y + row, block.pixels[static_cast<std::size_t>(row * W + column)]);
}

inline void Pixels::Row(int y, int from_x, int to_x, ColorRef color) {
  if (y < 0 || y >= height_) return;
  const int left = std::max(from_x, 0);
  const int right = std::min(to_x, width_ - 1);
  if (left > right) return;
  std::fill_n(data_.data() + static_cast<std::size_t>(y * width_ + left), right - left + 1, color);
  MarkDrawn(left, y, right, y);
}

inline void Pixels::Column(int x, int from_y, int to_y, ColorRef color) {
  if (x < 0 || x >= width_) return;
  const int top = std::max(from_y, 0);
  const int bottom = std::min(to_y, height_ - 1);
  if (top > bottom) return;
  ColorRef* pixel = data_.data() + static_cast<std::size_t>(top * width_ + x);
  for (int y = top; y <= bottom; ++y, pixel += width_) *pixel = color;
  MarkDrawn(x, top, x, bottom);
}

inline void Pixels::FillBox(int x1, int y1, int x2, int y2, ColorRef color) {
  const int left = std::max(std::min(x1, x2), 0);
  const int right = std::min(std::max(x1, x2), width_ - 1);
  const int top = std::max(std::min(y1, y2), 0);
  const int bottom = std::min(std::max(y1, y2), height_ - 1);
  if (left > right || top > bottom) return;  // wholly outside the buffer
  ColorRef* row = data_.data() + static_cast<std::size_t>(top * width_ + left);
  for (int y = top; y <= bottom; ++y, row += width_) std::fill_n(row, right - left + 1, color);
  MarkDrawn(left, top, right, bottom);
}

// A level or upright line is one span without its end pixel. Nothing draws a slanted line, so
// one draws nothing rather than carry a rule no caller needs.
inline void Pixels::Line(int x1, int y1, int x2, int y2, ColorRef color) {
  if (y1 == y2) {
    if (x1 < x2) Row(y1, x1, x2 - 1, color);
    if (x1 > x2) Row(y1, x2 + 1, x1, color);
  } else if (x1 == x2) {
    if (y1 < y2) Column(x1, y1, y2 - 1, color);
    if (y1 > y2) Column(x1, y2 + 1, y1, color);
  }
}

}  // namespace forms
