// SPDX-License-Identifier: GPL-3.0-or-later
// Shows a picture box's pixel buffer inside a classic sunken 3D border.
#pragma once

#include <QWidget>

#include "forms/pixels.h"

class QPainter;

namespace forms::qt {

class PictureWidget final : public QWidget {
 public:
  PictureWidget(const Pixels& pixels, int border_width, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintBorder(QPainter& painter) const;
  void PaintPixels(QPainter& painter) const;

  const Pixels& pixels_;
  int border_width_;
};

}  // namespace forms::qt
