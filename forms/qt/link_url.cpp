// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/link_url.h"

#include <QString>

#include "forms/link_text.h"

namespace forms::qt {

QUrl LinkUrl(std::string_view link) {
  // The text is taken as UTF-8; tolerant parsing mends slips such as a stray percent sign.
  return QUrl(QString::fromStdString(LinkText(link)), QUrl::TolerantMode);
}

}  // namespace forms::qt
