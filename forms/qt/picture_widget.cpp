// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/picture_widget.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include "forms/qt/color_convert.h"

namespace forms::qt {

PictureWidget::PictureWidget(const Pixels& pixels, int border_width, QWidget* parent)
    : QWidget(parent), pixels_(pixels), border_width_(border_width) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

PictureWidget::Placement PictureWidget::PlacementAt(QPointF origin) const {
  const qreal ratio = devicePixelRatioF();
  const QPointF end = origin + QPointF(width(), height()) * ratio;
  const auto pixel = [](qreal at) { return static_cast<int>(std::lround(at)); };
  return {QPointF(pixel(origin.x()) - origin.x(), pixel(origin.y()) - origin.y()),
          QSize(pixel(end.x()) - pixel(origin.x()), pixel(end.y()) - pixel(origin.y()))};
}

bool PictureWidget::UpToDate() const {
  return !converted_.isNull() && !palette_changed_ && ratio_ == devicePixelRatioF() &&
         scale_.Source() == size() && scale_.Device() == placement_.size &&
         buffer_size_ == QSize(pixels_.Width(), pixels_.Height());
}

QRgb PictureWidget::BorderAt(int x, int y) const {
  const QPalette& colors = palette();
  const int w = width();
  const int h = height();
  const int ring = std::min({x, y, w - 1 - x, h - 1 - y});
  // Top and left stop one pixel short of the far corners, which bottom and right own.
  const bool top_left = (y == ring && x < w - 1 - ring) || (x == ring && y < h - 1 - ring);
  if (ring == 0) return colors.color(top_left ? QPalette::Dark : QPalette::Light).rgb();
  if (ring == 1) return colors.color(top_left ? QPalette::Shadow : QPalette::Midlight).rgb();
  return colors.color(QPalette::Button).rgb();
}

void PictureWidget::Rebuild(const Placement& placement) {
  palette_changed_ = false;
  ratio_ = devicePixelRatioF();
  placement_ = placement;
  buffer_size_ = QSize(pixels_.Width(), pixels_.Height());
  scale_ = NearestScale(size(), placement.size);
  converted_ = QImage(placement.size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  const int b = border_width_;
  const int w = pixels_.Width();
  const int h = pixels_.Height();
  scale_.Fill(converted_, rect(), [this, b, w, h](int x, int y) {
    const int px = x - b;
    const int py = y - b;
    if (px >= 0 && py >= 0 && px < w && py < h) return ToQRgb(pixels_.At(px, py));
    return BorderAt(x, y);
  });
}

QRect PictureWidget::Logical(const QRect& device) const {
  const qreal ratio = devicePixelRatioF();
  const QPointF o = placement_.offset;
  return QRect(QPoint(static_cast<int>(std::floor((device.left() + o.x()) / ratio)),
                      static_cast<int>(std::floor((device.top() + o.y()) / ratio))),
               QPoint(static_cast<int>(std::ceil((device.right() + 1 + o.x()) / ratio)) - 1,
                      static_cast<int>(std::ceil((device.bottom() + 1 + o.y()) / ratio)) - 1));
}

QRect PictureWidget::Convert(const PixelRect& drawn) {
  if (drawn.Empty()) return {};
  if (!UpToDate()) {
    // Until a paint tells where the widget lies, it is taken to start on a device pixel.
    Rebuild(placement_.size.isEmpty() ? PlacementAt(QPointF()) : placement_);
    return rect();
  }
  const QRect source(border_width_ + drawn.left, border_width_ + drawn.top, drawn.Width(),
                     drawn.Height());
  scale_.Fill(converted_, source, [this](int x, int y) {
    return ToQRgb(pixels_.At(x - border_width_, y - border_width_));
  });
  QRect device = scale_.DeviceRect(source);
  // At a fractional factor the window system rounds a logical area to device pixels its own
  // way: a device pixel more on every side leaves no seam of old pixels at the edge.
  const qreal ratio = devicePixelRatioF();
  if (ratio != std::floor(ratio)) device.adjust(-1, -1, 1, 1);
  return Logical(device) & rect();
}

void PictureWidget::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) palette_changed_ = true;
  QWidget::changeEvent(event);
}

void PictureWidget::paintEvent(QPaintEvent* event) {
  if (take_drawn_) {
    // A paint for part of the widget (an expose) must not swallow changes elsewhere.
    const QRect area = Convert(take_drawn_());
    if (!event->rect().contains(area)) update(area);
  }
  QPainter painter(this);
  const qreal ratio = devicePixelRatioF();
  // From here on one unit is one device pixel.
  painter.scale(1.0 / ratio, 1.0 / ratio);
  const Placement placement = PlacementAt(painter.deviceTransform().map(QPointF(0, 0)));
  if (!UpToDate() || placement != placement_) {
    // Moved between device pixels, or painted elsewhere (a grab): all of it is new here.
    const bool moved = !placement_.size.isEmpty() && placement != placement_;
    Rebuild(placement);
    if (moved && !event->rect().contains(rect())) update();
  }
  const QRectF area = event->rect();
  const QPointF o = placement.offset;
  // Every device pixel the area touches, however the window system rounds its edges.
  const QRect device_area =
      QRect(QPoint(static_cast<int>(std::floor(area.left() * ratio - o.x())),
                   static_cast<int>(std::floor(area.top() * ratio - o.y()))),
            QPoint(static_cast<int>(std::ceil(area.right() * ratio - o.x())) - 1,
                   static_cast<int>(std::ceil(area.bottom() * ratio - o.y())) - 1)) &
      converted_.rect();
  if (device_area.isEmpty()) return;
  // Drawn one to one on device pixels, so no smoothing can touch a pixel.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(QPointF(device_area.topLeft()) + o, converted_, device_area);
}

}  // namespace forms::qt
