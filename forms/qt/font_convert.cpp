#include "forms/qt/font_convert.h"

#include <QStringList>

namespace forms::qt {

QFont ToFont(const FontSpec& spec, QFont font) {
  if (!spec.family.empty()) {
    font.setFamily(QString::fromStdString(spec.family));
    // A family the machine lacks falls back to the nearest sans face.
    font.setStyleHint(QFont::SansSerif);
  }
  if (spec.points > 0.0) font.setPointSizeF(spec.points);
  font.setBold(spec.bold);
  font.setUnderline(spec.underline);
  return font;
}

void InstallFontSubstitutes() {
  QFont::insertSubstitutions(
      QStringLiteral("MS Sans Serif"),
      {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
       QStringLiteral("Helvetica"), QStringLiteral("DejaVu Sans")});
}

}  // namespace forms::qt
