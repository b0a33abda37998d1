// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/image_widget.h"

#include <cmath>
#include <utility>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QImageReader>
#include <QPainter>

#include "forms/qt/nearest_scale.h"

namespace forms::qt {
namespace {

// A screen reader announces the picture as a picture, by the name of what it shows.
QAccessibleInterface* ImageAccessible(const QString& /*class_name*/, QObject* object) {
  if (auto* image = dynamic_cast<ImageWidget*>(object))
    return new QAccessibleWidget(image, QAccessible::Graphic);
  return nullptr;
}

}  // namespace

QImage ReadPng(const QString& path) {
  // Named as PNG and never guessed at: a guess loads every image format plugin installed to ask
  // it, and PNG is read by Qt itself.
  QImageReader reader(path, "png");
  reader.setAutoDetectImageFormat(false);
  return reader.read();
}

ImageWidget::ImageWidget(QImage image, QWidget* parent)
    : QWidget(parent), image_(std::move(image)) {
  static const bool factory_installed = (QAccessible::installFactory(&ImageAccessible), true);
  (void)factory_installed;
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
