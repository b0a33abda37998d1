// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/qt_picture_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPalette>

#include "forms/qt/color_convert.h"
#include "forms/qt/picture_widget.h"

namespace forms::qt {
namespace {

// A screen reader announces the playfield as a picture, not as an empty filler.
QAccessibleInterface* PictureAccessible(const QString& /*class_name*/, QObject* object) {
  if (auto* picture = dynamic_cast<PictureWidget*>(object))
    return new QAccessibleWidget(picture, QAccessible::Graphic);
  return nullptr;
}

}  // namespace

QtPictureBox::QtPictureBox(const PictureLayout& layout, QWidget* parent)
    : PictureBox(layout.border_width, ToColorRef(QApplication::palette().color(QPalette::Button))),
      widget_(new PictureWidget(Buffer(), layout.border_width, parent)) {
  static const bool factory_installed = (QAccessible::installFactory(&PictureAccessible), true);
  (void)factory_installed;
  widget_->setObjectName(QString::fromStdString(layout.name));
  widget_->setAccessibleName(QString::fromStdString(layout.name));
  widget_->move(layout.place.left, layout.place.top);
  frame_timer_.setSingleShot(true);
  frame_timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&frame_timer_, &QTimer::timeout, widget_, [this] { Flush(); });
  widget_->OnPaint([this] { return TakeDrawn(); });
  SetOuterSize(layout.place.width, layout.place.height);
}

QWidget* QtPictureBox::Widget() const {
  return widget_;
}

void QtPictureBox::Flush() {
  flush_pending_ = false;
  frame_timer_.stop();
  const QRect area = widget_->Convert(TakeDrawn());
  Painted();
  since_flush_.start();
  // repaint() paints and flushes the backing store before it returns; update() would leave the
  // paint to a later event.
  if (!area.isEmpty()) widget_->repaint(area);
}

void QtPictureBox::Refresh() {
  // The backing store's flush inside repaint() also flushes the X11 connection (Qt's xcb
  // platform ends every flush so), so the pixels are on the server while the handler sleeps.
  Flush();
}

void QtPictureBox::Changed() {
  if (flush_pending_) return;
  flush_pending_ = true;
  const qint64 since = since_flush_.isValid() ? since_flush_.elapsed() : kFrameMs;
  if (since >= kFrameMs) {
    // Queued, so it runs once the handler that draws has returned, before the loop sleeps.
    QMetaObject::invokeMethod(
        widget_,
        [this] {
          if (flush_pending_) Flush();
        },
        Qt::QueuedConnection);
  } else {
    frame_timer_.start(static_cast<int>(kFrameMs - since));
  }
}

void QtPictureBox::AccessibleTextChanged() {
  widget_->setAccessibleName(QString::fromStdString(AccessibleName()));
  widget_->setAccessibleDescription(QString::fromStdString(AccessibleDescription()));
}

void QtPictureBox::Resized() {
  widget_->resize(OuterWidth(), OuterHeight());
}

}  // namespace forms::qt
