// SPDX-License-Identifier: GPL-3.0-or-later
// What the tick that locks a piece does before it places the next one: it redraws the whole
// board from the data, and it reseeds the generator for every piece, not only a game's first.
#include <gtest/gtest.h>

#include "rules_fixture.h"

namespace rules::testing {
namespace {

class NextPieceTest : public RulesTest {
 protected:
  void SetUp() override { StartGame(); }

  // A bar lying on the floor as a tick that found no room leaves it: the next tick locks it.
  void RestABarOnTheFloor() {
    PlacePiece(1, {{{1, 30}, {2, 30}, {3, 30}, {4, 30}}});
    for (int i = 1; i <= kPieceCells; ++i) setup.Piece()(i).CanFall = false;
    setup.Falling() = false;
  }
};

TEST_F(NextPieceTest, LockingRedrawsTheBoardSoAStalePixelIsGone) {
  RestABarOnTheFloor();
  // A pixel the board does not explain, inside a free cell away from where the next piece goes.
  picture.Box(50, 100, 50, 100, forms::RGB(1, 2, 3));
  ASSERT_FALSE(ShowsBoard());
  ScriptPiece(4, 7);
  Tick();
  EXPECT_EQ(game.PieceType(), 4);
  EXPECT_NE(picture.Buffer().At(50, 100), forms::RGB(1, 2, 3));
  EXPECT_TRUE(ShowsBoard());
}

TEST_F(NextPieceTest, EveryNewPieceReseedsBeforeItsDraws) {
  ScriptPiece(2, 3);
  Tick();  // the first piece of the game
  for (int piece = 2; piece <= 4; ++piece) {
    RestABarOnTheFloor();
    setup.Board().Empty();  // no row to remove, room for every spawn
    const int reseeds = runtime.Rng().RandomizeCount();
    ScriptPiece(5, piece);
    Tick();
    EXPECT_EQ(runtime.Rng().RandomizeCount(), reseeds + 1) << "piece " << piece;
    EXPECT_EQ(game.PieceType(), 5);
  }
}

}  // namespace
}  // namespace rules::testing
