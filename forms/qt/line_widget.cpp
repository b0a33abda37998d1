// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/line_widget.h"

#include <algorithm>
#include <cstdlib>

#include <QPainter>

namespace forms::qt {
namespace {
// Draws a form's line as a widget: the constructor rasterises it once into a mask as large as its
// bounding box, and painting fills one widget pixel for each covered mask pixel in the palette's
// current text colour.
constexpr ColorRef kCovered = 1;
}

LineWidget::LineWidget(const LineLayout& layout, QWidget* parent) : QWidget(parent) {
  const int left = std::min(layout.x1, layout.x2);
  const int top = std::min(layout.y1, layout.y2);
  // Both end columns count, so x from 10 to 14 gives width 5 and a vertical line is still 1 wide.
  mask_ = Pixels(std::abs(layout.x2 - layout.x1) + 1, std::abs(layout.y2 - layout.y1) + 1, 0);
  mask_.Line(layout.x1 - left, layout.y1 - top, layout.x2 - left, layout.y2 - top, kCovered);
  setObjectName(QString::fromStdString(layout.name));
  setGeometry(left, top, mask_.Width(), mask_.Height());
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

void LineWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor color = palette().color(QPalette::WindowText);
  for (int y = 0; y < mask_.Height(); ++y)
    for (int x = 0; x < mask_.Width(); ++x)
      if (mask_.At(x, y) == kCovered) painter.fillRect(x, y, 1, 1, color);
}

}  // namespace forms::qt
