// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/link_url.h"

#include <QString>

namespace forms::qt {

// Trims the text, closes the gap after its first colon and parses the result tolerantly; a colon
// at index 0 has no scheme before it, so nothing after it is removed.
QUrl LinkUrl(std::string_view link) {
  QString text = QString::fromUtf8(link.data(), static_cast<qsizetype>(link.size())).trimmed();
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  if (colon > 0) {
    qsizetype rest = colon + 1;
    while (rest < text.size() && text.at(rest).isSpace()) ++rest;
    text.remove(colon + 1, rest - colon - 1);
  }
  return QUrl(text, QUrl::TolerantMode);
}

}  // namespace forms::qt
