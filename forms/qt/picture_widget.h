// SPDX-License-Identifier: GPL-3.0-or-later
// Shows a picture box's pixel buffer inside a classic sunken 3D border. It keeps the buffer
// converted and scaled to device pixels between paints, so a frame converts only what changed.
#pragma once

#include <functional>

#include <QImage>
#include <QWidget>

#include "forms/pixels.h"
#include "forms/qt/nearest_scale.h"

class QPainter;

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

 private:
  // The drawing area in device pixels of the widget: the frame inside the border.
  QRect DeviceFrame() const;
  bool UpToDate() const;
  // A new size or scale factor: converts the whole buffer again.
  void Rebuild(const QRect& frame);
  void PaintBorder(QPainter& painter) const;
  void PaintPixels(QPainter& painter, const QRect& area);

  const Pixels& pixels_;
  int border_width_;
  QRect frame_;
  NearestScale scale_;
  QImage converted_;
  std::function<PixelRect()> take_drawn_;
};

}  // namespace forms::qt
