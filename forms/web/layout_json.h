// SPDX-License-Identifier: GPL-3.0-or-later
// A form's layout as the page reads it: JSON with the number the page and the game share for
// each control. Plain C++, so the native tests check the text the browser parses.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "forms/form_layout.h"

namespace forms::web {

// The text as a JSON string, quotes included; UTF-8 stays as it is, control characters escape.
std::string JsonString(std::string_view text);

// `id_of` gives the number of each named control (labels, pictures, menu entries, buttons).
std::string LayoutJson(const FormLayout& layout, const std::function<int(std::string_view)>& id_of);

}  // namespace forms::web
