// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/lean_style.h"

#include <array>

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QRect>
#include <QStyleOption>

#include "forms/qt/image_widget.h"

namespace forms::qt {

// Wraps a base style and changes two of its answers: the toolbar extension icon is built from PNG
// files read through ReadPng, and a focused push button gets a dotted frame over what the base
// drew. All else passes through QProxyStyle. InstallLeanStyle needs the application's style to
// exist, as it tests that style's name and then wraps it.
LeanStyle::LeanStyle(QStyle* base) : QProxyStyle(base) {}

QIcon LeanStyle::standardIcon(StandardPixmap standard_icon, const QStyleOption* option,
                              const QWidget* widget) const {
  if (standard_icon != SP_ToolBarHorizontalExtensionButton)
    return QProxyStyle::standardIcon(standard_icon, option, widget);
  // The files and sizes of Qt's common style, which Fusion's arrow comes from.
  const bool right_to_left =
      option != nullptr ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
  const QString prefix =
      right_to_left
          ? QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-rtl-")
          : QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-");
  QIcon icon;
  // A size whose file gives a null image is left out; with none readable the icon stays null.
  for (const int size : std::array{8, 16, 32}) {
    const QImage image = ReadPng(prefix + QString::number(size) + QStringLiteral(".png"));
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

void LeanStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  // Other elements leave here before option is dereferenced.
  if (element != CE_PushButton || !(option->state & State_HasFocus)) return;
  // A dotted frame just inside the bevel, as classic desktops mark the button Return presses.
  const QRect frame = subElementRect(SE_PushButtonFocusRect, option, widget).adjusted(1, 1, -2, -2);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  painter->setPen(QPen(option->palette.buttonText().color(), 1, Qt::DotLine));
  painter->setBrush(Qt::NoBrush);
  // A one-pixel pen covers one pixel more than the rectangle's width and height, hence 2 off the
  // right and bottom: a 20 by 10 focus rectangle gives a 17 by 7 frame covering 18 by 8 pixels.
  painter->drawRect(frame);
  painter->restore();
}

void InstallLeanStyle() {
  QStyle* style = QApplication::style();
  if (style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return;
  QApplication::setStyle(new LeanStyle(style));
}

}  // namespace forms::qt
