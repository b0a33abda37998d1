// SPDX-License-Identifier: GPL-3.0-or-later
// The two windows of the game, described as data for the forms run time. Places are pixels of
// the client area at 15 twips to the pixel.
#pragma once

#include "forms/form_layout.h"

namespace ui {

inline constexpr char kGameTitle[] = "Quenda Stapelo";
inline constexpr char kContactAddress[] = "dev@quenda.eu";

// What a screen reader says of the playfield, and of what it shows in each state.
inline constexpr char kPlayfieldName[] = "Playfield";
inline constexpr char kPlayfieldShowsDemo[] = "Demo: coloured drops fall while no game runs";
inline constexpr char kPlayfieldShowsGame[] = "Game in progress: the board and the falling piece";
inline constexpr char kPlayfieldShowsBreak[] = "Game on break: the board and the piece stand still";

// What the Info dialog's logo shows, as a screen reader names it.
inline constexpr char kLogoShows[] =
    "Quenda Stapelo logo: the letters Q and S built of blocks above a stack of pieces";

forms::FormLayout FrmMainLayout();
forms::FormLayout FrmInfoLayout();

}  // namespace ui
