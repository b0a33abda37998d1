// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/demo.h"

#include "drawing/geometry.h"
#include "forms/rounding.h"
#include "ui/layouts.h"

namespace ui {
namespace {

// A colour component from a random number: r * 255 in single precision, halves to even.
int Component(float r) {
  return forms::RoundHalfEven(r * 255.0f);
}

}  // namespace

Demo::Demo(forms::PictureBox& picture, const drawing::Palette& colors, forms::Timer& timer2,
           forms::Label& lbl_demo, forms::Random& random)
    : picture_(picture), colors_(colors), timer2_(timer2), lbl_demo_(lbl_demo), random_(random) {}

void Demo::ForEachCell(void (*change)(DemoCell&)) {
  for (int x = 1; x <= rules::kColumns; ++x)
    for (int y = 1; y <= rules::kRows; ++y) change(Cell(x, y));
}

void Demo::SetDemoMode(bool on) {
  picture_.Clear();
  ForEachCell([](DemoCell& cell) { cell = DemoCell{}; });
  timer2_.SetEnabled(on);
  lbl_demo_.SetCaption(on ? kDemoCaption : "");
  if (on) picture_.SetAccessibleText(kPlayfieldName, kPlayfieldShowsDemo);
}

void Demo::DemoStep() {
  using drawing::CellFirst;
  using drawing::CellLast;
  random_.Randomize();
  ForEachCell([](DemoCell& cell) { cell.Moved = false; });

  bool full = true;
  for (int x = 1; x <= rules::kColumns; ++x) {
    // Top to bottom, so a drop that has just moved in is marked and falls at most one row.
    for (int y = 1; y < rules::kRows; ++y) {
      DemoCell& here = Cell(x, y);
      if (!here.Drop || here.Moved) {
        full = false;
        continue;
      }
      DemoCell& below = Cell(x, y + 1);
      if (below.Drop) continue;
      here.Drop = false;
      below.Moved = true;
      below.Drop = true;
      picture_.Box(CellFirst(x), CellFirst(y), CellLast(x), CellLast(y),
                   colors_.Colors(0, drawing::kFill));
      const int red = Component(random_.Rnd());
      const int green = Component(random_.Rnd());
      const int blue = Component(random_.Rnd());
      picture_.Box(CellFirst(x), CellFirst(y + 1), CellLast(x), CellLast(y + 1),
                   forms::RGB(red, green, blue));
    }
  }

  // The grid starts over but the picture keeps the old drops until new ones wipe each column.
  if (full) ForEachCell([](DemoCell& cell) { cell.Drop = false; });

  for (int drop = 0; drop < 2; ++drop) {
    const int column = forms::RoundHalfEven(random_.Rnd() * 14.0f + 1.0f);
    Cell(column, 1).Drop = true;
  }
}

}  // namespace ui
