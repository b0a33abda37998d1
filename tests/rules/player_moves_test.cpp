// SPDX-License-Identifier: GPL-3.0-or-later
// The arrow keys: one-cell moves and quarter turns, and when they are refused.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "rules/board_drawing.h"
#include "rules/spawn.h"
#include "rules_fixture.h"

namespace rules::testing {
namespace {

// Puts a piece on the board of a running game, sends key codes through KeyDown and compares cells,
// board and picture afterwards. A test places the piece with PlacePiece or PlaceAround, often
// takes a State with Now before the key, and then expects either exact cells or that same State.
// Time stands still unless the test calls Tick, so any change comes from the key and not from a
// fall.
class KeyTest : public RulesTest {
 protected:
  void SetUp() override { StartGame(); }

  // Puts the piece at the pivot (8, 15) in the given offsets from it.
  void PlaceAround(int type, const Cells& offsets) {
    // The tabled offsets reach at most two cells from the pivot, so a turn here stays within
    // columns 6 to 10 and rows 13 to 17, far from every edge.
    Cells cells{};
    for (std::size_t i = 0; i < cells.size(); ++i)
      cells[i] = {kPivotX + offsets[i].x, kPivotY + offsets[i].y};
    PlacePiece(type, cells);
  }
  Cells Offsets() const {
    // Reverses PlaceAround and keeps the cell order, so a comparison also tells which cell went
    // where.
    Cells offsets = PieceCells();
    for (Cell& c : offsets) c = {c.x - kPivotX, c.y - kPivotY};
    return offsets;
  }
  // The spawn cells of a type at column 6, ten rows down, in their spawn order.
  static Cells SpawnCellsAt(int type) {
    // Ten rows down, spawn rows 1 to 3 become 11 to 13. In row 1 the bar could not turn: its last
    // cell would need row -1.
    const Piece spawned = SpawnCells(type, 6);
    Cells cells{};
    for (int i = 1; i <= 4; ++i)
      cells[static_cast<std::size_t>(i - 1)] = {spawned(i).X, spawned(i).Y + 10};
    return cells;
  }
  void Press(int key, int shift = 0) { game.KeyDown(key, shift); }

  // Piece, board and picture exactly as before.
  struct State {
    Piece piece;
    std::vector<Cell> filled;
    // FilledCells lists positions without colours, so a cell redrawn in a wrong colour is noticed
    // here.
    forms::Pixels pixels;
    bool operator==(const State&) const = default;
  };
  // The members are held by value, so a later draw cannot alter a State taken before the key.
  State Now() const { return {game.Piece(), FilledCells(), picture.Buffer()}; }

  static constexpr int kPivotX = 8;
  static constexpr int kPivotY = 15;
};

// --- turns ---

struct TurnCase {
  int type;
  // The order matters: a turn keeps each cell's number, and the pivot is the cell at offset (0,
  // 0), number 1 for type 5 and number 2 for the other types in the table.
  Cells spawn;   // offsets of cells 1 to 4 from the pivot, as spawned
  Cells turned;  // after one turn
};

class OneTurn : public KeyTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(OneTurn, MovesEachCellAQuarterTurnCounterClockwiseAboutThePivot) {
  const TurnCase& c = GetParam();
  PlaceAround(c.type, c.spawn);
  // PlacePiece sets every flag to true. One false flag shows that a turn neither resets nor
  // recomputes them, and that it is not refused because of them.
  setup.Piece()(3).CanFall = false;
  Press(forms::kKeyUp);
  EXPECT_EQ(Offsets(), c.turned);
  // Four filled cells mean that the ones left behind were emptied, even where old and new cells
  // overlap, as they do at the pivot.
  EXPECT_EQ(FilledCells().size(), 4u);
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(game.Board()(game.Piece()(i).X, game.Piece()(i).Y).Color, c.type);
  EXPECT_TRUE(ShowsBoard()) << "erased where it was, drawn where it is";
  EXPECT_FALSE(game.Piece()(3).CanFall) << "a turn leaves the flags alone";
}

// Rows count downward, so a counter-clockwise turn takes offset (x, y) to (y, -x): the bar's (2,
// 0) becomes (0, -2), and (0, 1) becomes (1, 0). Type 3 is left out because the square does not
// turn; it has a test of its own.
INSTANTIATE_TEST_SUITE_P(
    Types, OneTurn,
    ::testing::Values(
        TurnCase{1, {{{-1, 0}, {0, 0}, {1, 0}, {2, 0}}}, {{{0, 1}, {0, 0}, {0, -1}, {0, -2}}}},
        TurnCase{2, {{{-1, 0}, {0, 0}, {1, 0}, {0, 1}}}, {{{0, 1}, {0, 0}, {0, -1}, {1, 0}}}},
        TurnCase{4, {{{-1, 0}, {0, 0}, {0, 1}, {0, 2}}}, {{{0, 1}, {0, 0}, {1, 0}, {2, 0}}}},
        TurnCase{5, {{{0, 0}, {1, 0}, {0, 1}, {0, 2}}}, {{{0, 0}, {0, -1}, {1, 0}, {2, 0}}}},
        TurnCase{6, {{{0, -1}, {0, 0}, {1, -2}, {1, -1}}}, {{{-1, 0}, {0, 0}, {-2, -1}, {-1, -1}}}},
        TurnCase{7, {{{0, -1}, {0, 0}, {1, 0}, {1, 1}}}, {{{-1, 0}, {0, 0}, {0, -1}, {1, -1}}}}),
    [](const auto& p) { return "Type" + std::to_string(p.param.type); });

class FourTurns : public KeyTest, public ::testing::WithParamInterface<int> {};

// Four times (x, y) to (y, -x) gives (x, y) again. The piece is compared cell by cell in order, so
// a shape that looks right but has its cells renumbered fails.
TEST_P(FourTurns, RestoreEveryCellAndItsNumber) {
  PlacePiece(GetParam(), SpawnCellsAt(GetParam()));
  const State before = Now();
  for (int turn = 0; turn < 4; ++turn) Press(forms::kKeyUp);
  EXPECT_TRUE(Now() == before);
}

INSTANTIATE_TEST_SUITE_P(Types, FourTurns, ::testing::Range(1, 8));

TEST_F(KeyTest, SquareIsNotTurnedButUpDrawsItAgainInPlace) {
  PlacePiece(3, {{{7, 10}, {8, 10}, {7, 11}, {8, 11}}});
  // Blocks all round: the square still "turns", as it changes nothing.
  for (int x = 6; x <= 9; ++x) {
    Block(x, 9);
    Block(x, 12);
  }
  for (int y = 10; y <= 11; ++y) {
    Block(6, y);
    Block(9, y);
  }
  const Piece piece = game.Piece();
  const std::vector<Cell> filled = FilledCells();
  // Colour 0 paints the piece over while the board still holds it. ShowsBoard can then succeed
  // only if the key draws the square again.
  playfield.DrawPiece(rules::Places(game.Piece()), 0);  // a stale screen, to see the redraw
  Press(forms::kKeyUp);
  EXPECT_EQ(game.Piece(), piece);
  EXPECT_EQ(FilledCells(), filled);
  EXPECT_TRUE(ShowsBoard());
}

struct RefusedTurnCase {
  const char* name;
  int type;
  Cells cells;
  std::vector<Cell> blocks;
};
void PrintTo(const RefusedTurnCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedTurn : public KeyTest, public ::testing::WithParamInterface<RefusedTurnCase> {};

TEST_P(RefusedTurn, ChangesAndDrawsNothingAndShiftsNothingToMakeRoom) {
  // The blocks and the piece are all in place before the State is taken, so it already includes
  // them.
  for (const Cell& b : GetParam().blocks) Block(b.x, b.y);
  PlacePiece(GetParam().type, GetParam().cells);
  const State before = Now();
  // Asks the test behind the key first, so a failure tells a wrong refusal from a key handler that
  // acts in spite of one.
  EXPECT_FALSE(setup.CanRotate());
  Press(forms::kKeyUp);
  EXPECT_TRUE(Now() == before);
}

// Each case has at least one turned cell that is off the board or taken. The bar with its pivot at
// (5, 1) would need row -1, at (5, 2) row 0, and lying on row 30 it would need row 31. The upright
// bars would reach columns 0 and 16, and type 5 needs row 0 above its pivot. In the last case the
// cell at (9, 15) would go to (8, 14), where the block is.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTurn,
    ::testing::Values(
        RefusedTurnCase{"BarWithPivotInRowOne", 1, {{{4, 1}, {5, 1}, {6, 1}, {7, 1}}}, {}},
        RefusedTurnCase{"BarWithPivotInRowTwo", 1, {{{4, 2}, {5, 2}, {6, 2}, {7, 2}}}, {}},
        RefusedTurnCase{"BarLyingOnRowThirty", 1, {{{4, 30}, {5, 30}, {6, 30}, {7, 30}}}, {}},
        RefusedTurnCase{"UprightBarAtLeftEdge", 1, {{{1, 16}, {1, 15}, {1, 14}, {1, 13}}}, {}},
        RefusedTurnCase{"UprightBarAtRightEdge", 1, {{{15, 16}, {15, 15}, {15, 14}, {15, 13}}}, {}},
        RefusedTurnCase{"TypeFiveInItsSpawnRows", 5, {{{5, 1}, {6, 1}, {5, 2}, {5, 3}}}, {}},
        RefusedTurnCase{
            "LockedBlockInATurnedCell", 2, {{{7, 15}, {8, 15}, {9, 15}, {8, 16}}}, {{8, 14}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(KeyTest, BarTurnsOnceItsPivotHasReachedRowThree) {
  // The fourth cell, two to the right of the pivot (5, 3), goes two rows above it to row 1, the
  // highest row there is.
  PlacePiece(1, {{{4, 3}, {5, 3}, {6, 3}, {7, 3}}});
  Press(forms::kKeyUp);
  EXPECT_EQ(PieceCells(), (Cells{{{5, 4}, {5, 3}, {5, 2}, {5, 1}}}));
}

// --- moves ---

struct MoveCase {
  const char* name;
  int key;
  int type;
  Cells cells;
  std::vector<Cell> blocks;
  bool moves;
  // Read only when moves is true; the refused cases leave them at 0.
  int dx, dy;
};
void PrintTo(const MoveCase& c, std::ostream* os) {
  *os << c.name;
}

class Move : public KeyTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(Move, GoesOneCellWhenEveryTargetIsOnTheBoardAndFreeElseNotAtAll) {
  const MoveCase& c = GetParam();
  for (const Cell& b : c.blocks) Block(b.x, b.y);
  PlacePiece(c.type, c.cells);
  const State before = Now();
  Press(c.key);
  if (!c.moves) {
    EXPECT_TRUE(Now() == before);
    return;
  }
  Cells expected = c.cells;
  for (Cell& cell : expected) cell = {cell.x + c.dx, cell.y + c.dy};
  EXPECT_EQ(PieceCells(), expected);
  // Counts the blocks too: the move must empty the cells it left and spare every locked block.
  EXPECT_EQ(FilledCells().size(), 4 + c.blocks.size());
  for (const Cell& cell : expected) EXPECT_EQ(game.Board()(cell.x, cell.y).Color, c.type);
  EXPECT_TRUE(ShowsBoard());
}

constexpr Cells kTee = {{{5, 10}, {6, 10}, {7, 10}, {6, 11}}};
constexpr Cells kUprightBar = {{{9, 5}, {9, 6}, {9, 7}, {9, 8}}};

// The upright bar moving down has three of its four targets in its own cells, so those must not
// count as taken. The block at (6, 12) lies right under the tee's lowest cell, yet a sideways move
// does not need (6, 12). In the last three cases just one target is taken, such as (7, 11) for the
// cell at (6, 11), and that is enough to hold the whole piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, Move,
    ::testing::Values(
        MoveCase{"RightIntoFreeCells", forms::kKeyRight, 2, kTee, {}, true, 1, 0},
        MoveCase{"LeftIntoFreeCells", forms::kKeyLeft, 2, kTee, {}, true, -1, 0},
        MoveCase{"DownIntoFreeCells", forms::kKeyDown, 2, kTee, {}, true, 0, 1},
        MoveCase{"UprightBarDownOverItsOwnCells", forms::kKeyDown, 1, kUprightBar, {}, true, 0, 1},
        MoveCase{"SidewaysWhileSittingOnABlock", forms::kKeyRight, 2, kTee, {{6, 12}}, true, 1, 0},
        MoveCase{"RightAtColumnFifteen",
                 forms::kKeyRight,
                 1,
                 {{{15, 10}, {15, 11}, {15, 12}, {15, 13}}},
                 {},
                 false,
                 0,
                 0},
        MoveCase{"LeftAtColumnOne",
                 forms::kKeyLeft,
                 1,
                 {{{1, 10}, {2, 10}, {3, 10}, {4, 10}}},
                 {},
                 false,
                 0,
                 0},
        MoveCase{"DownAtRowThirty",
                 forms::kKeyDown,
                 3,
                 {{{5, 29}, {6, 29}, {5, 30}, {6, 30}}},
                 {},
                 false,
                 0,
                 0},
        MoveCase{"RightWithOneTargetOnABlock", forms::kKeyRight, 2, kTee, {{7, 11}}, false, 0, 0},
        MoveCase{"LeftWithOneTargetOnABlock", forms::kKeyLeft, 2, kTee, {{4, 10}}, false, 0, 0},
        MoveCase{"DownWithOneTargetOnABlock", forms::kKeyDown, 2, kTee, {{5, 11}}, false, 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(KeyTest, AfterATickFoundNoRoomToFallOnlyUpActs) {
  PlacePiece(2, {{{7, 29}, {8, 29}, {9, 29}, {8, 30}}});
  Tick();
  // The cell at (8, 30) is on the last row, so the tick leaves the piece where it is and only
  // records that it cannot fall.
  ASSERT_FALSE(setup.PieceCanFall());
  const State resting = Now();
  for (int key : {forms::kKeyLeft, forms::kKeyRight, forms::kKeyDown}) {
    Press(key);
    EXPECT_TRUE(Now() == resting) << "key " << key;
  }
  Press(forms::kKeyUp);
  // A turn about (8, 29) does not ask whether the piece can fall. Its target (8, 30) is held by
  // the piece itself, which does not stop it.
  EXPECT_EQ(PieceCells(), (Cells{{{8, 30}, {8, 29}, {8, 28}, {9, 29}}}));
}

TEST_F(KeyTest, DownMoveKeepsTheFlagsTheLastTickComputed) {
  PlacePiece(1, {{{4, 10}, {5, 10}, {6, 10}, {7, 10}}});
  Tick();        // falls to row 11, every flag true
  Block(4, 13);  // now resting on nothing, the next row is free, the one after is not
  Press(forms::kKeyDown);
  // The cell at (4, 12) now lies on the block at (4, 13), but only a tick looks for room below, so
  // the flags still say that the piece can fall.
  EXPECT_EQ(game.Piece()(1).Y, 12);
  EXPECT_TRUE(setup.PieceCanFall()) << "still what the tick found";
}

TEST_F(KeyTest, KeysDoNothingWhileNoGameRuns) {
  PlacePiece(2, kTee);
  game.Stop();
  const State before = Now();
  for (int key : {forms::kKeyLeft, forms::kKeyRight, forms::kKeyDown, forms::kKeyUp}) {
    Press(key);
    EXPECT_TRUE(Now() == before) << "key " << key;
  }
}

TEST_F(KeyTest, KeysStillMoveAndTurnThePieceDuringBreak) {
  PlacePiece(2, kTee);
  game.SetPaused(true);
  // With the timer off no tick can move the piece, and the keys are shown not to depend on it.
  window.Timer1().SetEnabled(false);
  Press(forms::kKeyLeft);
  EXPECT_EQ(PieceCells(), (Cells{{{4, 10}, {5, 10}, {6, 10}, {5, 11}}}));
  Press(forms::kKeyUp);
  EXPECT_EQ(PieceCells(), (Cells{{{5, 11}, {5, 10}, {5, 9}, {6, 10}}}));
}

// The piece of the last game is still in Piece until the first tick of the new one; acting on it
// would write blocks the player never saw into the new board.
TEST_F(KeyTest, KeysAreIgnoredUntilTheFirstPieceOfAGameIsPlaced) {
  ScriptPiece(2, 6);
  Tick();
  ASSERT_FALSE(game.FirstPiece());
  // The second game starts with the old piece's cells still stored, and the keys below come before
  // its first tick.
  StartGame();
  for (int key : {forms::kKeyLeft, forms::kKeyRight, forms::kKeyDown, forms::kKeyUp}) Press(key);
  EXPECT_TRUE(FilledCells().empty());
  EXPECT_TRUE(ShowsBoard());
}

TEST_F(KeyTest, BeforeAnyPieceAfterStartUpEveryTestRefuses) {
  // Piece holds four cells at (0, 0) and PieceType is 0.
  EXPECT_FALSE(setup.CanRotate());
  // Yields (-1, 0), (0, 1) and (1, 0), the steps of the left, down and right keys.
  for (int dx = -1; dx <= 1; ++dx) EXPECT_FALSE(setup.CanMove(dx, dx == 0 ? 1 : 0));
}

class ShiftState : public KeyTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShiftState, MakesNoDifference) {
  PlacePiece(2, kTee);
  Press(forms::kKeyRight, GetParam());
  EXPECT_EQ(PieceCells(), (Cells{{{6, 10}, {7, 10}, {8, 10}, {7, 11}}}));
  Press(forms::kKeyUp, GetParam());
  EXPECT_EQ(PieceCells(), (Cells{{{7, 11}, {7, 10}, {7, 9}, {8, 10}}}));
}

// Each modifier alone and all three together, beside the plain key as the reference.
INSTANTIATE_TEST_SUITE_P(Modifiers, ShiftState,
                         ::testing::Values(0, forms::kShiftMask, forms::kCtrlMask, forms::kAltMask,
                                           forms::kShiftMask | forms::kCtrlMask | forms::kAltMask));

TEST_F(KeyTest, OtherKeysDoNothing) {
  PlacePiece(2, kTee);
  const State before = Now();
  // 37 + 256 has the same low byte as 37, so a handler that cut the code to eight bits would
  // mistake one for the other.
  for (int key : {0, 13, 32, 36, 41, 65, 37 + 256}) {
    Press(key);
    EXPECT_TRUE(Now() == before) << "key " << key;
  }
}

}  // namespace
}  // namespace rules::testing
