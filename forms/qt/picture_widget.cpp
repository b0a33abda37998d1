// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/picture_widget.h"

#include <cmath>
#include <utility>

#include <QPaintEvent>
#include <QPainter>

namespace forms::qt {
namespace {

// Inline here, since a frame converts thousands of pixels.
inline QRgb Converted(ColorRef color) {
  return qRgb(RedOf(color), GreenOf(color), BlueOf(color));
}

}  // namespace

PictureWidget::PictureWidget(const Pixels& pixels, int border_width, QWidget* parent)
    : QWidget(parent), pixels_(pixels), border_width_(border_width) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

QRect PictureWidget::DeviceFrame() const {
  const qreal ratio = devicePixelRatioF();
  const auto device = [ratio](int logical) {
    return static_cast<int>(std::lround(logical * ratio));
  };
  return QRect(QPoint(device(border_width_), device(border_width_)),
               QPoint(device(width() - border_width_) - 1, device(height() - border_width_) - 1));
}

bool PictureWidget::UpToDate() const {
  return !converted_.isNull() && frame_ == DeviceFrame() &&
         scale_.Source() == QSize(pixels_.Width(), pixels_.Height());
}

void PictureWidget::Rebuild(const QRect& frame) {
  frame_ = frame;
  scale_ = NearestScale(QSize(pixels_.Width(), pixels_.Height()), frame.size());
  converted_ = QImage(frame.size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  const QRect all(0, 0, pixels_.Width(), pixels_.Height());
  scale_.Fill(converted_, all, [this](int x, int y) { return Converted(pixels_.At(x, y)); });
}

QRect PictureWidget::Convert(const PixelRect& drawn) {
  if (drawn.Empty()) return {};
  if (!UpToDate()) {
    Rebuild(DeviceFrame());
    return rect();
  }
  const QRect source(drawn.left, drawn.top, drawn.Width(), drawn.Height());
  scale_.Fill(converted_, source, [this](int x, int y) { return Converted(pixels_.At(x, y)); });
  // At a fractional factor, one logical pixel more on every side covers the rounding between
  // device and logical pixels.
  const qreal ratio = devicePixelRatioF();
  const int margin = ratio == std::floor(ratio) ? 0 : 1;
  return QRect(border_width_ + drawn.left - margin, border_width_ + drawn.top - margin,
               drawn.Width() + 2 * margin, drawn.Height() + 2 * margin) &
         rect();
}

void PictureWidget::paintEvent(QPaintEvent* event) {
  if (take_drawn_) {
    // A paint for part of the widget (an expose) must not swallow changes elsewhere.
    const QRect area = Convert(take_drawn_());
    if (!event->rect().contains(area)) update(area);
  }
  QPainter painter(this);
  // A frame of the game touches only the drawing area; the border needs painting when shown.
  const QRect inside =
      rect().adjusted(border_width_, border_width_, -border_width_, -border_width_);
  if (!inside.contains(event->rect())) PaintBorder(painter);
  PaintPixels(painter, event->rect());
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

void PictureWidget::PaintPixels(QPainter& painter, const QRect& area) {
  const QRect frame = DeviceFrame();
  if (!UpToDate()) Rebuild(frame);
  if (converted_.isNull() || frame.isEmpty()) return;
  const qreal ratio = devicePixelRatioF();
  // Drawn one to one in device pixels, so no smoothing can touch a pixel.
  const QRect device_area =
      QRect(QPoint(static_cast<int>(std::floor(area.left() * ratio)),
                   static_cast<int>(std::floor(area.top() * ratio))),
            QPoint(static_cast<int>(std::ceil((area.right() + 1) * ratio)) - 1,
                   static_cast<int>(std::ceil((area.bottom() + 1) * ratio)) - 1)) &
      frame;
  if (device_area.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.scale(1.0 / ratio, 1.0 / ratio);
  painter.drawImage(device_area.topLeft(), converted_, device_area.translated(-frame.topLeft()));
  painter.restore();
}

}  // namespace forms::qt
