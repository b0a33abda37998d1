// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/lean_style.h"

#include <array>

#include <QApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QStyleOption>

#include "forms/qt/image_widget.h"

namespace forms::qt {

LeanStyle::LeanStyle(QStyle* base) : QProxyStyle(base) {}

QIcon LeanStyle::standardIcon(StandardPixmap standard_icon, const QStyleOption* option,
                              const QWidget* widget) const {
  if (standard_icon != SP_ToolBarHorizontalExtensionButton)
    return QProxyStyle::standardIcon(standard_icon, option, widget);
  // The files and sizes of Qt's common style, which Fusion's arrow comes from.
  const bool right_to_left =
      option != nullptr ? option->direction == Qt::RightToLeft : QGuiApplication::isRightToLeft();
  // The size and ".png" are appended in the loop below, so at size 16 a right-to-left layout reads
  // toolbar-ext-h-rtl-16.png and any other reads toolbar-ext-h-16.png.
  const QString prefix =
      right_to_left
          ? QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-rtl-")
          : QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-");
  QIcon icon;
  for (const int size : std::array{8, 16, 32}) {
    const QImage image = ReadPng(prefix + QString::number(size) + QStringLiteral(".png"));
    // A size that cannot be read is skipped; if all three fail, the icon returned is null, with no
    // fallback to the base style.
    if (!image.isNull()) icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

// Needs the QApplication to exist, since the style is read from it and set on it.
void InstallLeanStyle() {
  QStyle* style = QApplication::style();
  if (style->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return;
  // QProxyStyle makes itself the old style's parent, so setStyle, which deletes a previous style
  // only while the application is its parent, leaves it alive beneath the new one.
  QApplication::setStyle(new LeanStyle(style));
}

}  // namespace forms::qt
