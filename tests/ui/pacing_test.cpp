// SPDX-License-Identifier: GPL-3.0-or-later
// The game's two timers at the forms layer's resolution: intervals under one frame step once a
// frame, longer ones keep their own length; the demo rests while the window is hidden, a game
// does not.
#include <vector>

#include "ui_test_support.h"

namespace ui::testing {
namespace {

struct PacingCase {
  const char* name;
  int interval_ms;  // as the rules set it
  int period_ms;    // as the events come
};

class FallTickPacing : public WindowFixture, public ::testing::WithParamInterface<PacingCase> {
 protected:
  int PieceRow() { return frm.Game().Piece()(1).Y; }
};

TEST_P(FallTickPacing, StepsOncePerPeriodAndTheSetIntervalReadsBack) {
  const PacingCase& c = GetParam();
  frm.mnuNew_Click();
  frm.Timer1().SetInterval(c.interval_ms);
  runtime.AdvanceMs(rules::kStartIntervalMs);  // the first tick places the piece, and it falls
  const int placed_row = PieceRow();
  for (int tick = 1; tick <= 3; ++tick) {
    runtime.AdvanceMs(c.period_ms - 1);
    EXPECT_EQ(PieceRow(), placed_row + tick - 1) << "a tick came early, before tick " << tick;
    runtime.AdvanceMs(1);
    EXPECT_EQ(PieceRow(), placed_row + tick) << "tick " << tick << " did not come on time";
  }
  EXPECT_EQ(frm.Timer1().Interval(), c.interval_ms);
}

INSTANTIATE_TEST_SUITE_P(Intervals, FallTickPacing,
                         ::testing::Values(PacingCase{"FastestIsOncePerFrame", 1, 16},
                                           PacingCase{"FortyRowsStaysTwenty", 20, 20},
                                           PacingCase{"LevelTwo", 699, 699},
                                           PacingCase{"StartStaysSevenHundred", 700, 700}),
                         [](const auto& p) { return std::string(p.param.name); });

class DemoPacing : public WindowFixture {
 protected:
  int Steps() { return runtime.Rng().RandomizeCount(); }  // each step reseeds once
};

TEST_F(DemoPacing, StepsOncePerFrameAtItsOneMillisecondInterval) {
  const int before = Steps();
  runtime.AdvanceMs(15);
  EXPECT_EQ(Steps(), before);
  runtime.AdvanceMs(1);
  EXPECT_EQ(Steps(), before + 1);
  runtime.AdvanceMs(16 * 9);
  EXPECT_EQ(Steps(), before + 10);
  EXPECT_EQ(frm.Timer2().Interval(), kTimer2IntervalMs);
}

TEST_F(DemoPacing, RestsWhileTheWindowIsHiddenAndGoesOnWhereItWas) {
  runtime.AdvanceMs(16 * 20);
  const forms::Pixels shown = frm.Form().GetPicture("Picture1").Buffer();
  const int before = Steps();
  runtime.SetWindowsOnScreen(false);
  runtime.AdvanceMs(60'000);
  EXPECT_EQ(Steps(), before) << "the hidden demo kept stepping";
  EXPECT_FALSE(runtime.FireNextTimer()) << "a resting timer was still due";
  EXPECT_TRUE(frm.Timer2().Enabled()) << "the rules must still see the demo running";
  ExpectInvariants();
  EXPECT_EQ(frm.Form().GetPicture("Picture1").Buffer(), shown);

  runtime.SetWindowsOnScreen(true);
  runtime.AdvanceMs(15);
  EXPECT_EQ(Steps(), before);
  runtime.AdvanceMs(1);
  EXPECT_EQ(Steps(), before + 1) << "the demo did not resume one frame after showing";
}

TEST_F(DemoPacing, AHiddenGameKeepsItsFallPace) {
  frm.mnuNew_Click();
  runtime.SetWindowsOnScreen(false);
  runtime.AdvanceMs(rules::kStartIntervalMs);
  const int placed_row = frm.Game().Piece()(1).Y;
  runtime.AdvanceMs(rules::kStartIntervalMs * 2);
  EXPECT_EQ(frm.Game().Piece()(1).Y, placed_row + 2);
  // Back to the demo while hidden: it rests from its first due step.
  runtime.QueueAnswer(forms::Answer::Yes);
  frm.mnuStop_Click();
  const int before = Steps();
  runtime.AdvanceMs(1000);
  EXPECT_EQ(Steps(), before);
  EXPECT_TRUE(frm.Timer2().Enabled());
}

}  // namespace
}  // namespace ui::testing
