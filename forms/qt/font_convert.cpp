// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/font_convert.h"

#include <QStringList>

namespace forms::qt {

QFont ToFont(const FontStyle& layout, QFont font) {
  if (!layout.family.empty()) {
    font.setFamily(QString::fromStdString(layout.family));
    // A family the machine lacks falls back to the nearest sans face.
    font.setStyleHint(QFont::SansSerif);
  }
  if (layout.points > 0.0) font.setPointSizeF(layout.points);
  font.setBold(layout.bold);
  font.setUnderline(layout.underline);
  return font;
}

void InstallFontSubstitutes() {
  QFont::insertSubstitutions(
      QStringLiteral("MS Sans Serif"),
      {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
       QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
}

}  // namespace forms::qt
