// SPDX-License-Identifier: GPL-3.0-or-later
// The game's link text as a URL the desktop accepts.
#pragma once

#include <string_view>

#include <QUrl>

namespace forms::qt {

// "mailto: someone@example.org" becomes "mailto:someone@example.org": blanks around the text and
// right after the scheme's colon are not part of the address.
QUrl LinkUrl(std::string_view link);

}  // namespace forms::qt
