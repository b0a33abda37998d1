// SPDX-License-Identifier: GPL-3.0-or-later
// A one-pixel line from its start point up to, not including, its end point.
#pragma once

#include <QWidget>

#include "forms/form_layout.h"
#include "forms/pixels.h"

namespace forms::qt {

class LineWidget final : public QWidget {
 public:
  LineWidget(const LineLayout& layout, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The covered pixels, by the same rule as lines in a picture box.
  Pixels mask_;
};

}  // namespace forms::qt
