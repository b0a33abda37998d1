// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/nearest_scale.h"

#include <algorithm>

namespace forms::qt {
namespace {

// Device pixel d has its centre at d + 1/2, which lies over source pixel (2d + 1) * S / (2D).
void MapAxis(int source, int device, std::vector<int>& source_of, std::vector<int>& first_of) {
  source_of.assign(static_cast<std::size_t>(std::max(device, 0)), 0);
  // The extra last entry keeps the value device, so the end of source pixel s can be read as
  // first_of[s + 1] even for the last one.
  first_of.assign(static_cast<std::size_t>(std::max(source, 0)) + 1, device);
  if (source <= 0 || device <= 0) return;
  // Runs downwards so that the lowest d showing s is written last and stays. Source 2 on device 3
  // gives source_of {0, 1, 1} and first_of {0, 1, 3}.
  for (int d = device - 1; d >= 0; --d) {
    // 64-bit, as the product can exceed an int; 2d + 1 < 2D keeps s below source.
    const int s = static_cast<int>((2LL * d + 1) * source / (2LL * device));
    source_of[static_cast<std::size_t>(d)] = s;
    first_of[static_cast<std::size_t>(s)] = d;
  }
  // A source pixel that no device pixel shows (when shrinking) starts where the next one does.
  for (int s = source - 1; s >= 0; --s)
    first_of[static_cast<std::size_t>(s)] =
        std::min(first_of[static_cast<std::size_t>(s)], first_of[static_cast<std::size_t>(s) + 1]);
}

}  // namespace

NearestScale::NearestScale(QSize source, QSize device) : source_(source), device_(device) {
  MapAxis(source.width(), device.width(), source_x_, first_x_);
  MapAxis(source.height(), device.height(), source_y_, first_y_);
}

// Clipping keeps both lookups within the tables. A source pixel that shrinking drops gives an
// empty result: with 3 pixels on 1, first_of is {0, 0, 1, 1}, so pixel 0 spans 0 to -1.
QRect NearestScale::DeviceRect(const QRect& source) const {
  const QRect inside = source & QRect(QPoint(0, 0), source_);
  if (inside.isEmpty()) return {};
  const auto first = [](const std::vector<int>& firsts, int s) {
    return firsts[static_cast<std::size_t>(s)];
  };
  const int left = first(first_x_, inside.left());
  const int top = first(first_y_, inside.top());
  return QRect(QPoint(left, top), QPoint(first(first_x_, inside.right() + 1) - 1,
                                         first(first_y_, inside.bottom() + 1) - 1));
}

QImage ScaledNearest(const QImage& source, QSize device) {
  // One 32-bit QRgb per pixel, which the cast of the scan line below relies on.
  const QImage from = source.convertToFormat(QImage::Format_ARGB32);
  QImage to(device, QImage::Format_ARGB32);
  const NearestScale scale(from.size(), device);
  scale.Fill(to, from.rect(), [&from](int x, int y) {
    return reinterpret_cast<const QRgb*>(from.constScanLine(y))[x];
  });
  return to;
}

}  // namespace forms::qt
