// SPDX-License-Identifier: GPL-3.0-or-later
// Shows a picture box's pixel buffer inside a classic sunken 3D border. Border and buffer are one
// picture of the widget's logical pixels, kept converted and scaled to device pixels between
// paints: every device pixel of the widget comes from that one image, so no rounding between
// logical and device pixels can leave one unpainted, and a frame converts only what changed.
#pragma once

#include <functional>

#include <QImage>
#include <QWidget>

#include "forms/pixels.h"
#include "forms/qt/nearest_scale.h"

namespace forms::qt {

class PictureWidget final : public QWidget {
 public:
  PictureWidget(const Pixels& pixels, int border_width, QWidget* parent);

  // Brings the kept image up to date for these buffer pixels and returns the part of the widget,
  // in its own coordinates, that now needs painting.
  QRect Convert(const PixelRect& drawn);
  // Where a paint learns what was drawn since the last conversion, so every paint shows the
  // buffer as it is now.
  void OnPaint(std::function<PixelRect()> take_drawn) { take_drawn_ = std::move(take_drawn); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Where the widget lies on the device it is painted on: its origin there may fall between two
  // device pixels, and it covers the device pixels whose centres lie inside it.
  struct Placement {
    QPointF offset;  // from the widget's origin to its first device pixel, at most half a pixel
    QSize size;      // the device pixels it covers
    bool operator==(const Placement&) const = default;
  };
  Placement PlacementAt(QPointF origin) const;
  bool UpToDate() const;
  // A new size, scale factor, placement or palette: converts border and buffer again.
  void Rebuild(const Placement& placement);
  // The colour of widget pixel (x, y) of the border.
  QRgb BorderAt(int x, int y) const;
  // Device pixels to logical ones, rounded outwards.
  QRect Logical(const QRect& device) const;

  const Pixels& pixels_;
  int border_width_;
  qreal ratio_ = 0;
  Placement placement_;
  QSize buffer_size_;
  NearestScale scale_;
  QImage converted_;
  bool palette_changed_ = false;
  std::function<PixelRect()> take_drawn_;
};

}  // namespace forms::qt
