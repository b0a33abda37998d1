// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/qt_picture_box.h"

#include <QApplication>
#include <QPalette>

#include "forms/qt/color_convert.h"
#include "forms/qt/display_flush.h"
#include "forms/qt/picture_widget.h"

namespace forms::qt {
namespace {

// On X11 every frame sent through shared memory comes back as a completion event that wakes
// Qt's reader thread and then the GUI thread: two more wake-ups per frame. A frame of the
// playfield is a few hundred changed pixels, cheaper to send over the socket. Runs before main,
// as the X connection reads it when the application starts; a value the user set is kept.
void SendFramesOverTheSocket() {
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}
Q_CONSTRUCTOR_FUNCTION(SendFramesOverTheSocket)

}  // namespace

QtPictureBox::QtPictureBox(const PictureLayout& layout, QWidget* parent)
    : PictureBox(layout.border_width, ToColorRef(QApplication::palette().color(QPalette::Button))),
      widget_(new PictureWidget(Buffer(), layout.border_width, parent)) {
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
  Flush();
  // The X11 backing store may leave its image in the client's buffer, and no event loop runs
  // until the game's handler is done.
  FlushDisplay();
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

void QtPictureBox::Resized() {
  widget_->resize(OuterWidth(), OuterHeight());
}

}  // namespace forms::qt
