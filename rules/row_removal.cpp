// SPDX-License-Identifier: GPL-3.0-or-later
// Removing full rows, one per pass and the lowest first, and counting them.
#include "drawing/palette.h"
#include "forms/rounding.h"
#include "rules/game.h"

namespace rules {
namespace {

constexpr int kFlashColorIndexes[] = {6, 7, 6};

int LowestFullRow(const Board& board) {
  for (int y = kRows; y >= 1; --y) {
    bool full = true;
    for (int x = 1; x <= kColumns && full; ++x) full = board(x, y).Filled;
    if (full) return y;
  }
  return 0;
}

}  // namespace

void Game::ClearFullRows() {
  const drawing::Palette& colors = playfield_.Colors();
  forms::PictureBox& picture = playfield_.Picture();
  for (int y = LowestFullRow(Board); y != 0; y = LowestFullRow(Board)) {
    // Yellow, cyan, yellow: the fills of the palette entries 6 and 7, each put on screen at once
    // and held for a moment.
    for (int flash : kFlashColorIndexes) {
      playfield_.FillRow(forms::ToInt16(y), colors.Colors(flash, drawing::kFill));
      picture.Refresh();
      runtime_.Sleep(kFlashPauseMs);
    }
    for (int r = y; r >= 2; --r)
      for (int x = 1; x <= kColumns; ++x) Board(x, r) = Board(x, r - 1);
    for (int x = 1; x <= kColumns; ++x) Board(x, 1) = BoardCell{};
    playfield_.RedrawBoard(Board);
    AddRow();
  }
}

// The counter holds at its 16-bit maximum rather than wrapping to negative: the rows are still
// removed, the count just stops growing.
void Game::AddRow() {
  if (Rows < kRowsMax) ++Rows;
  window_.lblScore().SetCaption(forms::DecimalText(Rows));
  if (Rows % 10 != 0) return;
  window_.Timer1().SetInterval(FallIntervalMs(Rows));
  Level = forms::ToInt16(LevelFor(Rows));
  window_.lblLevel().SetCaption(forms::DecimalText(Level));
}

}  // namespace rules
