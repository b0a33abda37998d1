// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel art onto device pixels by nearest neighbour: every device pixel shows the source pixel
// under its centre, so at a whole factor each source pixel is an exact block and at a fractional
// one some columns and rows are one device pixel wider than others. Nothing is smoothed, and the
// target is filled edge to edge.
#pragma once

#include <vector>

#include <QImage>
#include <QRect>
#include <QSize>

namespace forms::qt {

class NearestScale {
 public:
  NearestScale() = default;
  NearestScale(QSize source, QSize device);

  QSize Source() const { return source_; }
  QSize Device() const { return device_; }
  // The source pixel that device pixel (x, y) shows.
  int SourceX(int device_x) const { return source_x_[static_cast<std::size_t>(device_x)]; }
  int SourceY(int device_y) const { return source_y_[static_cast<std::size_t>(device_y)]; }
  // The device pixels that show the given source pixels; empty for an empty source rectangle.
  QRect DeviceRect(const QRect& source) const;

  // Writes the device pixels that show the source rectangle into an RGB32 or ARGB32 image of the
  // device size, taking each source pixel's colour from pixel_at(x, y).
  template <typename PixelAt>
  void Fill(QImage& target, const QRect& source, PixelAt pixel_at) const;

 private:
  QSize source_;
  QSize device_;
  std::vector<int> source_x_;
  std::vector<int> source_y_;
  std::vector<int> first_x_;  // first device column of each source column, and one past the end
  std::vector<int> first_y_;
};

// A whole image scaled by the same rule.
QImage ScaledNearest(const QImage& source, QSize device);

template <typename PixelAt>
void NearestScale::Fill(QImage& target, const QRect& source, PixelAt pixel_at) const {
  const QRect device = DeviceRect(source);
  for (int y = device.top(); y <= device.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(target.scanLine(y));
    const int from_y = SourceY(y);
    for (int x = device.left(); x <= device.right(); ++x) line[x] = pixel_at(SourceX(x), from_y);
  }
}

}  // namespace forms::qt
