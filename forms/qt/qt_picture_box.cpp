// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/qt_picture_box.h"

#include <QApplication>
#include <QPalette>

#include "forms/qt/color_convert.h"
#include "forms/qt/display_flush.h"
#include "forms/qt/picture_widget.h"

namespace forms::qt {

QtPictureBox::QtPictureBox(const PictureLayout& layout, QWidget* parent)
    : PictureBox(layout.border_width, ToColorRef(QApplication::palette().color(QPalette::Button))),
      widget_(new PictureWidget(Buffer(), layout.border_width, parent)) {
  widget_->setObjectName(QString::fromStdString(layout.name));
  widget_->setAccessibleName(QString::fromStdString(layout.name));
  widget_->move(layout.place.left, layout.place.top);
  frame_timer_.setSingleShot(true);
  frame_timer_.setTimerType(Qt::PreciseTimer);
  frame_timer_.setInterval(kFrameMs);
  QObject::connect(&frame_timer_, &QTimer::timeout, widget_, [this] {
    Painted();
    widget_->update();
  });
  SetOuterSize(layout.place.width, layout.place.height);
}

QWidget* QtPictureBox::Widget() const {
  return widget_;
}

void QtPictureBox::Refresh() {
  frame_timer_.stop();
  Painted();
  // repaint() paints and flushes the backing store before it returns; update() would wait for
  // the event loop, which does not run until the game's handler is done.
  widget_->repaint();
  FlushDisplay();
}

void QtPictureBox::Changed() {
  frame_timer_.start();
}

void QtPictureBox::AccessibleTextChanged() {
  widget_->setAccessibleName(QString::fromStdString(AccessibleName()));
  widget_->setAccessibleDescription(QString::fromStdString(AccessibleDescription()));
}

void QtPictureBox::Resized() {
  widget_->resize(OuterWidth(), OuterHeight());
}

}  // namespace forms::qt
