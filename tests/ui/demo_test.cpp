// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/demo.h"

#include <gtest/gtest.h>

#include "drawing/geometry.h"
#include "ui_test_support.h"

namespace ui::testing {
namespace {

using drawing::CellCentre;

class DemoTest : public WindowFixture {
 protected:
  const forms::Pixels& Pixels() { return Form().GetPicture("Picture1").Buffer(); }
  forms::ColorRef CellColor(int x, int y) { return Pixels().At(CellCentre(x), CellCentre(y)); }
  forms::ColorRef Back() { return frm.Colors().Colors(0, drawing::kFill); }
  int DropsIn(int y) {
    int count = 0;
    for (int x = 1; x <= rules::kColumns; ++x) count += frm.Demo().DemoGrid(x, y).Drop ? 1 : 0;
    return count;
  }
  // Column 1 + round(r * 14): r = (c - 1) / 14 lands exactly on column c.
  static float ColumnNumber(int column) { return static_cast<float>(column - 1) / 14.0f; }
};

TEST_F(DemoTest, FirstStepPlacesTwoInvisibleDropsAndTheSecondMovesThemIntoRowTwo) {
  runtime.Rng().Script({ColumnNumber(3), ColumnNumber(9)});
  frm.Demo().DemoStep();
  EXPECT_TRUE(frm.Demo().DemoGrid(3, 1).Drop);
  EXPECT_TRUE(frm.Demo().DemoGrid(9, 1).Drop);
  EXPECT_EQ(DropsIn(1), 2);
  forms::Pixels empty = Pixels();
  empty.Clear();
  EXPECT_EQ(Pixels(), empty);  // row 1 never shows a drop

  // Column 3 moves first (outer loop over columns): its colour takes the first three numbers.
  runtime.Rng().Script({0.5f, 0.0f, 1.0f - forms::kRndStep, 0.2f, 0.4f, 0.6f});
  runtime.Rng().Script({ColumnNumber(1), ColumnNumber(15)});
  frm.Demo().DemoStep();
  EXPECT_TRUE(frm.Demo().DemoGrid(3, 2).Drop);
  EXPECT_TRUE(frm.Demo().DemoGrid(9, 2).Drop);
  EXPECT_FALSE(frm.Demo().DemoGrid(3, 1).Drop);
  EXPECT_EQ(CellColor(3, 2), forms::RGB(128, 0, 255));  // 0.5 * 255 = 127.5 gives 128
  EXPECT_EQ(CellColor(9, 2), forms::RGB(51, 102, 153));
  EXPECT_EQ(CellColor(3, 1), Back());
  // A drop is a plain square: its corners have the drop's colour, no ring.
  EXPECT_EQ(Pixels().At(CellCentre(3) - 2, CellCentre(2) + 2), forms::RGB(128, 0, 255));
  EXPECT_TRUE(frm.Demo().DemoGrid(1, 1).Drop);
  EXPECT_TRUE(frm.Demo().DemoGrid(15, 1).Drop);
}

TEST_F(DemoTest, ADropFallsOneRowPerStepInAFreshColourAndBlocksTheDropAbove) {
  runtime.Rng().Script({ColumnNumber(5), ColumnNumber(5)});  // both on one column: one drop
  frm.Demo().DemoStep();
  EXPECT_EQ(DropsIn(1), 1);

  runtime.Rng().Script({0.2f, 0.2f, 0.2f, ColumnNumber(5), ColumnNumber(5)});
  frm.Demo().DemoStep();
  EXPECT_EQ(CellColor(5, 2), forms::RGB(51, 51, 51));
  EXPECT_TRUE(frm.Demo().DemoGrid(5, 1).Drop);

  // The new drop in row 1 sits on the one in row 2 and waits; the lower one moves on.
  runtime.Rng().Script({0.4f, 0.4f, 0.4f, ColumnNumber(15), ColumnNumber(15)});
  frm.Demo().DemoStep();
  EXPECT_TRUE(frm.Demo().DemoGrid(5, 1).Drop);
  EXPECT_FALSE(frm.Demo().DemoGrid(5, 2).Drop);
  EXPECT_TRUE(frm.Demo().DemoGrid(5, 3).Drop);
  EXPECT_EQ(CellColor(5, 3), forms::RGB(102, 102, 102));
  EXPECT_EQ(CellColor(5, 2), Back()) << "the cell it left is erased";
  EXPECT_EQ(runtime.Rng().ScriptLeft(), 0u);
}

TEST_F(DemoTest, AFullFieldEmptiesTheGridButLeavesThePicture) {
  // Fill the field by running the animation; it ends when a step sees rows 1 to 29 all full.
  int steps = 0;
  bool reset = false;
  while (!reset && steps < 100000) {
    int before = 0;
    for (int y = 1; y < rules::kRows; ++y) before += DropsIn(y);
    frm.Demo().DemoStep();
    ++steps;
    int bottom = DropsIn(rules::kRows);
    reset = before == rules::kColumns * (rules::kRows - 1) && bottom == 0;
  }
  ASSERT_TRUE(reset) << "the field never filled";
  // After the reset only the two new drops of that step are in the grid ...
  int drops = 0;
  for (int y = 1; y <= rules::kRows; ++y) drops += DropsIn(y);
  EXPECT_LE(drops, 2);
  EXPECT_EQ(drops, DropsIn(1));
  // ... while the old drops still show on screen.
  EXPECT_NE(CellColor(1, rules::kRows), Back());
  EXPECT_NE(CellColor(15, 2), Back());
}

TEST_F(DemoTest, SwitchingOffAndOnClearsPictureAndGrid) {
  for (int i = 0; i < 50; ++i) frm.Demo().DemoStep();
  frm.Demo().SetDemoMode(false);
  EXPECT_FALSE(Timer2On());
  EXPECT_EQ(Caption("lblDemo"), "");
  forms::Pixels empty = Pixels();
  empty.Clear();
  EXPECT_EQ(Pixels(), empty);
  frm.Demo().SetDemoMode(true);
  EXPECT_TRUE(Timer2On());
  EXPECT_EQ(Caption("lblDemo"), kDemoCaption);
  for (int y = 1; y <= rules::kRows; ++y) EXPECT_EQ(DropsIn(y), 0);
}

TEST_F(DemoTest, StepsComeFromTimer2AndReseedEachTime) {
  const int before = runtime.Rng().RandomizeCount();
  runtime.AdvanceMs(10 * forms::kTimerResolutionMs);
  EXPECT_EQ(runtime.Rng().RandomizeCount() - before, 10);
}

}  // namespace
}  // namespace ui::testing
