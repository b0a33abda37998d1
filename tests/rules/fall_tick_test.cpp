// SPDX-License-Identifier: GPL-3.0-or-later
// The fall tick: placing pieces, falling, resting, locking, and the end of a game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rules_fixture.h"

namespace rules::testing {
namespace {

struct FirstTickCase {
  int type;
  int h;
  Cells shown;  // cells 1 to 4 after the first tick: the spawn cells one row down
};

class FirstTick : public RulesTest, public ::testing::WithParamInterface<FirstTickCase> {};

TEST_P(FirstTick, LocksNothingRemovesNoRowsAndShowsTheNewPieceWithItsTopCellInRowTwo) {
  const FirstTickCase& c = GetParam();
  StartGame();
  ClearTimeline();
  ScriptPiece(c.type, c.h);
  Tick();

  EXPECT_FALSE(game.FirstPiece());
  EXPECT_TRUE(game.Falling());
  EXPECT_EQ(game.PieceType(), c.type);
  EXPECT_EQ(PieceCells(), c.shown);
  int top = kRows;
  for (const Cell& cell : c.shown) top = std::min(top, cell.y);
  EXPECT_EQ(top, 2);

  std::vector<Cell> expected(c.shown.begin(), c.shown.end());
  std::sort(expected.begin(), expected.end(),
            [](const Cell& a, const Cell& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  EXPECT_EQ(FilledCells(), expected);
  for (const Cell& cell : c.shown) EXPECT_EQ(game.Board()(cell.x, cell.y).Color, c.type);
  EXPECT_TRUE(ShowsBoard());

  EXPECT_EQ(game.Rows(), 0);
  EXPECT_TRUE(runtime.Log().empty()) << "no flash, no pause";
  EXPECT_EQ(runtime.Rng().RandomizeCount(), 1);
  EXPECT_EQ(runtime.Rng().ScriptLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Types, FirstTick,
    ::testing::Values(FirstTickCase{1, 1, {{{1, 2}, {2, 2}, {3, 2}, {4, 2}}}},
                      FirstTickCase{1, 11, {{{11, 2}, {12, 2}, {13, 2}, {14, 2}}}},
                      FirstTickCase{2, 12, {{{12, 2}, {13, 2}, {14, 2}, {13, 3}}}},
                      FirstTickCase{3, 13, {{{13, 2}, {14, 2}, {13, 3}, {14, 3}}}},
                      FirstTickCase{4, 4, {{{4, 2}, {5, 2}, {5, 3}, {5, 4}}}},
                      FirstTickCase{5, 6, {{{6, 2}, {7, 2}, {6, 3}, {6, 4}}}},
                      FirstTickCase{6, 1, {{{1, 3}, {1, 4}, {2, 2}, {2, 3}}}},
                      FirstTickCase{7, 9, {{{9, 2}, {9, 3}, {10, 3}, {10, 4}}}}),
    [](const auto& p) {
      return "Type" + std::to_string(p.param.type) + "AtColumn" + std::to_string(p.param.h);
    });

TEST_F(RulesTest, PieceThatReachesRowThirtyRestsOneTickAndTheNextLocksIt) {
  StartGame();
  ScriptPiece(1, 3);
  Tick();
  for (int row = 3; row <= kRows; ++row) {
    Tick();
    ASSERT_TRUE(game.Falling());
    ASSERT_EQ(game.Piece()(1).Y, row);
  }
  const int drawn = runtime.Rng().RndCount();
  Tick();  // finds no room: rests
  EXPECT_FALSE(game.Falling());
  EXPECT_EQ(PieceCells(), (Cells{{{3, 30}, {4, 30}, {5, 30}, {6, 30}}}));
  EXPECT_EQ(runtime.Rng().RndCount(), drawn) << "no new piece yet";

  ScriptPiece(3, 9);
  Tick();  // locks it and places the next piece, which falls one row at once
  EXPECT_EQ(game.PieceType(), 3);
  EXPECT_EQ(PieceCells(), (Cells{{{9, 2}, {10, 2}, {9, 3}, {10, 3}}}));
  for (int x = 3; x <= 6; ++x) {
    EXPECT_TRUE(game.Board()(x, 30).Filled);
    EXPECT_EQ(game.Board()(x, 30).Color, 1);
  }
  EXPECT_EQ(FilledCells().size(), 8u);
  EXPECT_TRUE(ShowsBoard());
}

TEST_F(RulesTest, NewPieceWithNoRoomBelowIsMarkedAtItsSpawnCellsInItsColour) {
  StartGame();
  Block(2, 2, 4);
  ScriptPiece(1, 1);
  Tick();
  EXPECT_FALSE(game.Falling());
  EXPECT_EQ(PieceCells(), (Cells{{{1, 1}, {2, 1}, {3, 1}, {4, 1}}}));
  for (int x = 1; x <= 4; ++x) {
    EXPECT_TRUE(game.Board()(x, 1).Filled);
    EXPECT_EQ(game.Board()(x, 1).Color, 1);
  }
  EXPECT_TRUE(ShowsBoard());

  ScriptPiece(3, 10);
  Tick();  // locks the bar where it was placed; later redraws show it in its own colour
  for (int x = 1; x <= 4; ++x) EXPECT_EQ(game.Board()(x, 1).Color, 1);
  EXPECT_EQ(game.PieceType(), 3);
  EXPECT_TRUE(ShowsBoard());
}

TEST_F(RulesTest, RestingPieceTurnedToWhereItCouldFallIsStillLocked) {
  StartGame();
  Block(5, 29);  // under the bar's left cell only
  PlacePiece(1, {{{5, 28}, {6, 28}, {7, 28}, {8, 28}}});
  Tick();
  ASSERT_FALSE(game.Falling());

  game.KeyDown(forms::kKeyUp, 0);  // upright in column 6, rows 26..29, free below
  ASSERT_EQ(PieceCells(), (Cells{{{6, 29}, {6, 28}, {6, 27}, {6, 26}}}));

  ScriptPiece(2, 1);
  Tick();
  for (int y = 26; y <= 29; ++y) {
    EXPECT_TRUE(game.Board()(6, y).Filled) << "row " << y;
    EXPECT_EQ(game.Board()(6, y).Color, 1);
  }
  EXPECT_FALSE(game.Board()(6, 30).Filled);
  EXPECT_EQ(game.PieceType(), 2);
}

TEST_F(RulesTest, FallTickSetsCanFallPerCellFromTheCellBelow) {
  StartGame();
  Block(3, 21);
  // Type 2 with its stem (cell 4) above the block: only cell 4 cannot fall; cell 2 sits on the
  // piece's own cell 4 and can.
  PlacePiece(2, {{{2, 19}, {3, 19}, {4, 19}, {3, 20}}});
  Tick();
  EXPECT_TRUE(game.Piece()(1).CanFall);
  EXPECT_TRUE(game.Piece()(2).CanFall);
  EXPECT_TRUE(game.Piece()(3).CanFall);
  EXPECT_FALSE(game.Piece()(4).CanFall);
  EXPECT_FALSE(setup.PieceCanFall());
  EXPECT_FALSE(game.Falling());
  EXPECT_EQ(PieceCells(), (Cells{{{2, 19}, {3, 19}, {4, 19}, {3, 20}}}));
}

// A new piece that does not fit: the tick says so and has drawn nothing since the redraw of the
// locked board, and the last piece stays the piece for the game-over message.
TEST_F(RulesTest, ANewPieceThatDoesNotFitEndsTheTickWithGameOverAndNothingMore) {
  StartGame();
  Block(5, 1);  // in the way of the next piece
  PlacePiece(1, {{{10, 30}, {11, 30}, {12, 30}, {13, 30}}});
  setup.Falling() = false;  // the last tick found it resting
  ScriptPiece(1, 3);        // cells 3..6 of row 1 meet the block in column 5

  EXPECT_EQ(game.FallTick(), FallTickEnd::GameOver);
  EXPECT_EQ(game.PieceType(), 1);
  EXPECT_EQ(PieceCells(), (Cells{{{10, 30}, {11, 30}, {12, 30}, {13, 30}}}));
  EXPECT_TRUE(game.Board()(5, 1).Filled);
  for (int x = 10; x <= 13; ++x) EXPECT_TRUE(game.Board()(x, 30).Filled);
  EXPECT_EQ(FilledCells().size(), 5u);
  EXPECT_TRUE(ShowsBoard()) << "the tick drew after the game ended";
}

// The window starts the next game once the ending tick has returned: that game keeps what Start
// gave it, and its own first tick places a fresh piece.
TEST_F(RulesTest, AGameStartedAtAGameOverPlacesAFreshPieceAtItsFirstTick) {
  StartGame();
  Block(5, 1);
  PlacePiece(1, {{{10, 30}, {11, 30}, {12, 30}, {13, 30}}});
  setup.Falling() = false;
  window.on_game_over = [&] {
    window.Timer1().SetEnabled(false);
    game.Stop();
    StartGame();
  };
  ScriptPiece(1, 3);
  Tick();
  EXPECT_EQ(window.game_overs, 1);
  EXPECT_TRUE(FilledCells().empty());
  EXPECT_TRUE(game.FirstPiece());
  EXPECT_FALSE(game.Falling());

  ScriptPiece(4, 2);
  Tick();
  EXPECT_EQ(window.game_overs, 1) << "a tick that placed its piece ended the game";
  EXPECT_EQ(game.PieceType(), 4);
  EXPECT_EQ(FilledCells().size(), 4u);
}

TEST_F(RulesTest, PieceFitsOnlyOnFreeCellsOfTheBoard) {
  Block(7, 7);
  auto fits = [this](int x, int y) {
    Piece cells;
    cells(1) = {5, 5, false};
    cells(2) = {6, 5, false};
    cells(3) = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), false};
    cells(4) = {5, 6, false};
    return setup.PieceFits(cells);
  };
  EXPECT_TRUE(fits(7, 8));
  EXPECT_TRUE(fits(1, 1));
  EXPECT_TRUE(fits(15, 30));
  EXPECT_FALSE(fits(7, 7)) << "a locked block";
  EXPECT_FALSE(fits(0, 5));
  EXPECT_FALSE(fits(16, 5));
  EXPECT_FALSE(fits(5, 0));
  EXPECT_FALSE(fits(5, 31));
}

TEST_F(RulesTest, IsPieceCellLeavesOutTheExceptedCellAndKnowsNothingOffThePiece) {
  PlacePiece(4, {{{3, 4}, {4, 4}, {4, 5}, {4, 6}}});
  for (int k = 1; k <= 4; ++k) {
    EXPECT_TRUE(setup.IsPieceCell(game.Piece()(k).X, game.Piece()(k).Y, 0)) << k;
    EXPECT_FALSE(setup.IsPieceCell(game.Piece()(k).X, game.Piece()(k).Y, k)) << k;
    EXPECT_TRUE(setup.IsPieceCell(game.Piece()(k).X, game.Piece()(k).Y, k % 4 + 1)) << k;
  }
  EXPECT_FALSE(setup.IsPieceCell(3, 5, 0));
  EXPECT_FALSE(setup.IsPieceCell(0, 4, 0));
  EXPECT_FALSE(setup.IsPieceCell(16, 4, 0));
  EXPECT_FALSE(setup.IsPieceCell(4, 0, 0));
  EXPECT_FALSE(setup.IsPieceCell(4, 31, 0));
}

TEST_F(RulesTest, MovingAHorizontalBarRightFreesOnlyItsOldLeftmostCell) {
  Block(2, 10, 3);
  Block(8, 10, 3);
  PlacePiece(1, {{{3, 10}, {4, 10}, {5, 10}, {6, 10}}});
  setup.Piece()(2).CanFall = false;  // as some earlier tick left them
  setup.MovePiece(1, 0);

  EXPECT_EQ(PieceCells(), (Cells{{{4, 10}, {5, 10}, {6, 10}, {7, 10}}}));
  EXPECT_FALSE(game.Board()(3, 10).Filled);
  EXPECT_EQ(game.Board()(3, 10).Color, 0);
  for (int x = 4; x <= 7; ++x) EXPECT_EQ(game.Board()(x, 10).Color, 1) << x;
  EXPECT_EQ(game.Board()(2, 10).Color, 3);
  EXPECT_EQ(game.Board()(8, 10).Color, 3);
  EXPECT_EQ(FilledCells().size(), 6u);
  EXPECT_TRUE(ShowsBoard()) << "erased at the old place, drawn at the new";
  EXPECT_TRUE(game.Piece()(1).CanFall);
  EXPECT_FALSE(game.Piece()(2).CanFall) << "MovePiece leaves the flags alone";
}

}  // namespace
}  // namespace rules::testing
