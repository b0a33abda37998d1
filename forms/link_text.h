// SPDX-License-Identifier: GPL-3.0-or-later
// The game's link text as the desktop or the browser takes it.
#pragma once

#include <string>
#include <string_view>

namespace forms {

// "mailto: someone@example.org" becomes "mailto:someone@example.org": blanks around the text and
// right after the scheme's colon are not part of the address.
std::string LinkText(std::string_view link);

}  // namespace forms
