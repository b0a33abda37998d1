// SPDX-License-Identifier: GPL-3.0-or-later
// Removing full rows, one per pass and the lowest first, and counting them.
#include "drawing/palette.h"
#include "forms/rounding.h"
#include "rules/board_drawing.h"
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
  for (int y = LowestFullRow(board_); y != 0; y = LowestFullRow(board_)) {
    // Yellow, cyan, yellow: the fills of the palette entries 6 and 7, each put on screen at once
    // and held for a moment.
    for (int flash : kFlashColorIndexes) {
      playfield_.FillRow(forms::ToInt16(y), colors.Colors(flash, drawing::kFill));
      picture.Refresh();
      runtime_.Sleep(kFlashPauseMs);
    }
    for (int r = y; r >= 2; --r)
      for (int x = 1; x <= kColumns; ++x) board_(x, r) = board_(x, r - 1);
    for (int x = 1; x <= kColumns; ++x) board_(x, 1) = BoardCell{};
    playfield_.RedrawBoard(BoardBlocks(board_).All());
    AddRow();
  }
}

// The counter holds at its 16-bit maximum rather than wrapping to negative: the rows are still
// removed, the count just stops growing.
void Game::AddRow() {
  if (rows_ < kRowsMax) ++rows_;
  window_.RowsChanged(rows_);
  if (rows_ % 10 != 0) return;
  window_.FallIntervalChanged(FallIntervalMs(rows_));
  level_ = forms::ToInt16(LevelFor(rows_));
  window_.LevelChanged(level_);
}

}  // namespace rules
