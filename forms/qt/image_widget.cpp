// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/image_widget.h"

#include <cmath>
#include <utility>

#include <QPainter>

#include "forms/qt/nearest_scale.h"

namespace forms::qt {

ImageWidget::ImageWidget(QImage image, QWidget* parent)
    : QWidget(parent), image_(std::move(image)) {
  setFocusPolicy(Qt::NoFocus);
}

void ImageWidget::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  const qreal ratio = devicePixelRatioF();
  if (scaled_.isNull() || scaled_ratio_ != ratio) {
    const auto device = [ratio](int logical) {
      return static_cast<int>(std::lround(logical * ratio));
    };
    scaled_ = ScaledNearest(image_, QSize(device(image_.width()), device(image_.height())));
    scaled_ratio_ = ratio;
  }
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  // Drawn one to one in device pixels: the scaling has been done, by whole source pixels.
  painter.scale(1.0 / ratio, 1.0 / ratio);
  painter.drawImage(QPoint(0, 0), scaled_);
}

}  // namespace forms::qt
