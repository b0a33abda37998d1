// SPDX-License-Identifier: GPL-3.0-or-later
// The animation that plays while no game runs: single-cell drops enter at the top in random
// columns, fall one row per step in a fresh random colour at every move and pile up; a full
// field starts over. It has a grid of its own and never touches the game's board.
#pragma once

#include <array>

#include "drawing/palette.h"
#include "forms/forms.h"
#include "rules/board.h"

namespace ui {

struct DemoCell {
  bool Drop = false;
  bool Moved = false;  // a drop moved in during the current step
};

inline constexpr char kDemoCaption[] = "! Demo-Mode !";

class Demo {
 public:
  Demo(forms::PictureBox& picture, const drawing::Palette& colors, forms::Timer& timer2,
       forms::Label& lbl_demo, forms::Random& random);

  // Both ways clear the picture and the grid, so the demo always starts on an empty field and a
  // game always starts on a clear playfield.
  void SetDemoMode(bool on);
  // One step of the animation, the event of Timer2.
  void DemoStep();

  const DemoCell& DemoGrid(int x, int y) const { return grid_[rules::CellIndex(x, y)]; }

 private:
  DemoCell& Cell(int x, int y) { return grid_[rules::CellIndex(x, y)]; }
  void ForEachCell(void (*change)(DemoCell&));

  forms::PictureBox& picture_;
  const drawing::Palette& colors_;
  forms::Timer& timer2_;
  forms::Label& lbl_demo_;
  forms::Random& random_;
  std::array<DemoCell, rules::kColumns * rules::kRows> grid_{};
};

}  // namespace ui
