// SPDX-License-Identifier: GPL-3.0-or-later
// Starting, ending and pausing a game: what each keeps of the last game and what it resets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules_fixture.h"

namespace rules::testing {
namespace {

class StartStop : public RulesTest {
 protected:
  // A game that has come far and ended: locked blocks, a piece, 49 rows at level 9, 1 ms ticks.
  void PlayedAndEnded() {
    StartGame();
    FillRow(30, {4});
    PlacePiece(4, {{{7, 20}, {8, 20}, {8, 21}, {8, 22}}});
    setup.Rows() = 49;
    setup.AddRow();
    ASSERT_EQ(window.Timer1().Interval(), 1);
    game.Stop();
  }
  std::vector<std::string> Reports() const {
    std::vector<std::string> reports;
    for (const auto& note : notes) reports.push_back(note.second);
    return reports;
  }
};

TEST_F(StartStop, StartEmptiesTheBoardAndCountsFromZeroAtLevelOneWith700Ms) {
  PlayedAndEnded();
  const Piece last_piece = game.Piece();
  ClearTimeline();
  game.Start();

  EXPECT_TRUE(FilledCells().empty());
  for (int y = 1; y <= kRows; ++y) EXPECT_TRUE(RowEmpty(y)) << "row " << y;
  EXPECT_EQ(game.Rows(), 0);
  EXPECT_EQ(game.Level(), 1);
  EXPECT_TRUE(game.Running());
  EXPECT_FALSE(game.Paused());
  EXPECT_TRUE(game.FirstPiece());
  EXPECT_FALSE(game.Falling());
  // The counters and the interval reach the window in the order a tenth row reports them.
  EXPECT_EQ(Reports(), (std::vector<std::string>{"Rows 0", "FallInterval 700", "Level 1"}));
  EXPECT_EQ(window.Timer1().Interval(), 700);
  // The first tick replaces the last game's piece; until then it stays as it was.
  EXPECT_EQ(game.Piece(), last_piece);
  EXPECT_EQ(game.PieceType(), 4);
}

TEST_F(StartStop, StopKeepsTheBoardThePieceAndTheCountsForTheGameOverMessage) {
  StartGame();
  FillRow(30, {4});
  PlacePiece(2, {{{5, 10}, {6, 10}, {7, 10}, {6, 11}}});
  setup.Rows() = 12;
  setup.Level() = 3;
  game.SetPaused(true);
  const std::vector<Cell> filled = FilledCells();
  const Piece piece = game.Piece();
  ClearTimeline();
  game.Stop();

  EXPECT_FALSE(game.Running());
  EXPECT_FALSE(game.Paused()) << "a stopped game is not on Break";
  EXPECT_EQ(FilledCells(), filled);
  EXPECT_EQ(game.Piece(), piece);
  EXPECT_EQ(game.Rows(), 12);
  EXPECT_EQ(game.Level(), 3);
  EXPECT_TRUE(Reports().empty()) << "nothing to show changed";
}

TEST_F(StartStop, OnlyARunningGameGoesOnBreak) {
  game.SetPaused(true);
  EXPECT_FALSE(game.Paused()) << "no game runs yet";
  StartGame();
  game.SetPaused(true);
  EXPECT_TRUE(game.Paused());
  game.SetPaused(false);
  EXPECT_FALSE(game.Paused());
  game.SetPaused(true);
  game.Start();
  EXPECT_FALSE(game.Paused()) << "a new game starts running";
}

}  // namespace
}  // namespace rules::testing
