#include "forms/qt/line_widget.h"

#include <algorithm>
#include <cstdlib>

#include <QPainter>

namespace forms::qt {
namespace {
constexpr ColorRef kCovered = 1;
}

LineWidget::LineWidget(const LineSpec& spec, QWidget* parent) : QWidget(parent) {
  const int left = std::min(spec.x1, spec.x2);
  const int top = std::min(spec.y1, spec.y2);
  mask_ = Pixels(std::abs(spec.x2 - spec.x1) + 1, std::abs(spec.y2 - spec.y1) + 1, 0);
  mask_.Line(spec.x1 - left, spec.y1 - top, spec.x2 - left, spec.y2 - top, kCovered);
  setObjectName(QString::fromStdString(spec.name));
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
