// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/picture_widget.h"

#include <algorithm>
#include <cmath>

#include <QImage>
#include <QPainter>

#include "forms/qt/color_convert.h"

namespace forms::qt {

PictureWidget::PictureWidget(const Pixels& pixels, int border_width, QWidget* parent)
    : QWidget(parent), pixels_(pixels), border_width_(border_width) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void PictureWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintBorder(painter);
  PaintPixels(painter);
}

void PictureWidget::PaintBorder(QPainter& painter) const {
  const QPalette& colors = palette();
  const int w = width();
  const int h = height();
  // Ring i: top and left stop one pixel short, so bottom and right own the far corners.
  const auto ring = [&](int i, const QColor& top_left, const QColor& bottom_right) {
    painter.fillRect(i, i, w - 2 * i - 1, 1, top_left);
    painter.fillRect(i, i, 1, h - 2 * i - 1, top_left);
    painter.fillRect(i, h - 1 - i, w - 2 * i, 1, bottom_right);
    painter.fillRect(w - 1 - i, i, 1, h - 2 * i, bottom_right);
  };
  for (int i = 0; i < border_width_; ++i) {
    if (i == 0)
      ring(i, colors.color(QPalette::Dark), colors.color(QPalette::Light));
    else if (i == 1)
      ring(i, colors.color(QPalette::Shadow), colors.color(QPalette::Midlight));
    else
      ring(i, colors.color(QPalette::Button), colors.color(QPalette::Button));
  }
}

void PictureWidget::PaintPixels(QPainter& painter) const {
  const int w = pixels_.Width();
  const int h = pixels_.Height();
  if (w == 0 || h == 0) return;
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) line[x] = ToQRgb(pixels_.At(x, y));
  }
  // Whole device pixels per buffer pixel, scaled here by plain repetition and drawn one to one in
  // device pixels, so no smoothing can blur a block; on a fractional ratio the rest of the area
  // shows the background colour.
  const qreal ratio = devicePixelRatioF();
  const int scale = std::max(1, static_cast<int>(std::floor(ratio + 1e-6)));
  painter.fillRect(border_width_, border_width_, w, h, ToQColor(pixels_.BackColor()));
  const QImage blocks = scale == 1 ? image
                                   : image.scaled(w * scale, h * scale, Qt::IgnoreAspectRatio,
                                                  Qt::FastTransformation);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.scale(1.0 / ratio, 1.0 / ratio);
  const int origin = static_cast<int>(std::lround(border_width_ * ratio));
  painter.drawImage(QPoint(origin, origin), blocks);
  painter.restore();
}

}  // namespace forms::qt
