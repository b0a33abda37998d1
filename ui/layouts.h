// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows of the game, described as data for the forms run time. Places are pixels of
// the client area at 15 twips to the pixel.
#pragma once

#include "forms/form_layout.h"

namespace ui {

inline constexpr char kGameTitle[] = "Quenda Stapelo";
inline constexpr char kContactAddress[] = "dev@quenda.eu";

forms::FormLayout FrmMainLayout();
forms::FormLayout FrmInfoLayout();

}  // namespace ui
