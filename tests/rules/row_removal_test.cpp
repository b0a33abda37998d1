// SPDX-License-Identifier: GPL-3.0-or-later
// Full rows: the flash, the shift, the redraw and the count, one row per pass, lowest first.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "rules_fixture.h"

namespace rules::testing {
namespace {

// Board rows written as fifteen characters: '.' free, a digit a locked block of that colour.
using Rows = std::map<int, std::string>;

// Writes whole rows onto the board as text, calls ClearFullRows or AddRow directly, or lets a tick
// do it, and checks the outcome against rows of text and the timeline of notes. SetUp leaves the
// game past its first piece; the test that needs a first tick to place one sets the flag back.
// OnReport takes evidence in the middle of a removal, when the count is reported, because the end
// state alone could not show the order of the steps.
class RowRemovalTest : public RulesTest {
 protected:
  void SetUp() override {
    StartGame();
    setup.FirstPiece() = false;
    row_one_empty.clear();
  }

  void SetRows(const Rows& rows) {
    for (const auto& [y, pattern] : rows)
      for (int x = 1; x <= kColumns; ++x) {
        // Columns count from 1 and characters from 0. A pattern must have all fifteen characters,
        // since each column reads one.
        const char c = pattern[static_cast<std::size_t>(x - 1)];
        if (c != '.') Block(x, y, c - '0');
      }
  }
  std::string RowText(int y) const {
    // The reverse of SetRows, so a mismatch prints as two patterns that can be compared by eye.
    std::string text;
    for (int x = 1; x <= kColumns; ++x)
      text += game.Board()(x, y).Filled ? static_cast<char>('0' + game.Board()(x, y).Color) : '.';
    return text;
  }
  void ExpectRows(const Rows& expected) const {
    // Rows that are not listed must be empty, so every case checks all thirty rows.
    for (int y = 1; y <= kRows; ++y) {
      const auto it = expected.find(y);
      EXPECT_EQ(RowText(y), it == expected.end() ? std::string(15, '.') : it->second)
          << "row " << y;
    }
  }

  // Each count is noted with what the picture and row 1 showed at that moment.
  void OnReport(const std::string& report) override {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    if (report.rfind("Rows", 0) == 0) {
      // The picture is compared at the moment of the report, so a count made before the shift is
      // drawn would read "over a stale picture" and fail the timeline.
      Note(report + (picture.Buffer() == PictureOf(game.Board()) ? " over the redrawn board"
                                                                 : " over a stale picture"));
      row_one_empty.push_back(RowEmpty(1));
    } else {
      Note(report);
    }
  }

  // What one removed row at Y looks like among the run time's calls.
  static std::vector<std::string> OnePass(int y, int rows_after) {
    const std::string at = " at row " + std::to_string(y);
    // Three flashes of 50 ms each: yellow, cyan, yellow. The flash note follows its Refresh entry
    // because it is written from the refresh callback, after the run time has logged the call. The
    // count comes last, once the bar is gone and the board redrawn.
    return {"Refresh Picture1", "flash yellow" + at,
            "Sleep 50",         "Refresh Picture1",
            "flash cyan" + at,  "Sleep 50",
            "Refresh Picture1", "flash yellow" + at,
            "Sleep 50",         "Rows " + std::to_string(rows_after) + " over the redrawn board"};
  }

  std::vector<bool> row_one_empty;
};

struct RemovalCase {
  const char* name;
  Rows before;
  // Row numbers as they stand when the pass begins; an earlier pass may have moved the row down.
  std::vector<int> flashes;  // the row of each pass, in order
  Rows after;
};
void PrintTo(const RemovalCase& c, std::ostream* os) {
  *os << c.name;
}

class RowRemoval : public RowRemovalTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RowRemoval, FlashesEachFullRowInTurnThenShiftsRedrawsAndCounts) {
  const RemovalCase& c = GetParam();
  SetRows(c.before);
  // From 4, two passes reach at most 6. That stays clear of a tenth row, whose interval and level
  // reports would add entries to the timeline.
  setup.Rows() = 4;
  ClearTimeline();
  setup.ClearFullRows();

  std::vector<std::string> expected;
  int rows = 4;
  for (int y : c.flashes) {
    const std::vector<std::string> pass = OnePass(y, ++rows);
    expected.insert(expected.end(), pass.begin(), pass.end());
  }
  EXPECT_EQ(Timeline(), expected);
  EXPECT_EQ(game.Rows(), rows);
  ExpectRows(c.after);
  // One entry per pass, so this also checks that the count was reported once for each removed row.
  EXPECT_EQ(row_one_empty, std::vector<bool>(c.flashes.size(), true))
      << "row 1 is empty after every removal";
  EXPECT_TRUE(ShowsBoard());
}

// When row 30 goes, row 29 drops into its place, so two full rows at the bottom both flash at 30.
// With 28 and 30 full, the first pass brings 28 down to 29 and the unfilled 29 to 30. The second
// pass then flashes 29 and leaves row 30 alone. Row 1 has nothing above it, so it is just emptied.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowRemoval,
    ::testing::Values(
        RemovalCase{"FullRowThirty",
                    {{1, "4.............."}, {29, "3.3.3.3.3.3.3.3"}, {30, "222222222222222"}},
                    {30},
                    {{2, "4.............."}, {30, "3.3.3.3.3.3.3.3"}}},
        RemovalCase{"FullRowsTwentyNineAndThirtyBothFlashAtThirty",
                    {{28, "5....5....5...."}, {29, "111111111111111"}, {30, "222222222222222"}},
                    {30, 30},
                    {{30, "5....5....5...."}}},
        RemovalCase{"FullRowsTwentyEightAndThirtyFlashAtThirtyThenTwentyNine",
                    {{27, "..7..7..7..7..7"},
                     {28, "666666666666666"},
                     {29, "11111111111111."},
                     {30, "222222222222222"}},
                    {30, 29},
                    {{29, "..7..7..7..7..7"}, {30, "11111111111111."}}},
        RemovalCase{"FullRowOneAlone",
                    {{1, "333333333333333"}, {30, "6.............6"}},
                    {1},
                    {{30, "6.............6"}}},
        RemovalCase{"NoFullRow",
                    {{29, ".22222222222222"}, {30, "22222222222222."}},
                    {},
                    {{29, ".22222222222222"}, {30, "22222222222222."}}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(RowRemovalTest, FlashBarCoversExactlyTheFifteenCellsOfTheRowInOneColour) {
  // Rows 28 and 30 each have one gap, so only row 29 is full and the bar has coloured neighbours
  // above and below that it must not touch.
  SetRows({{28, "1234567.1234567"}, {29, "777777777777777"}, {30, "66666666.666666"}});
  const forms::Pixels before = picture.Buffer();
  ClearTimeline();
  setup.ClearFullRows();

  // One refresh per flash and no further one for the redraw after the shift.
  ASSERT_EQ(refreshed.size(), 3u);
  const forms::ColorRef colours[] = {kYellow, kCyan, kYellow};
  for (std::size_t k = 0; k < 3; ++k) {
    const forms::Pixels& shown = refreshed[k];
    int wrong = 0;
    for (int y = 0; y < shown.Height(); ++y)
      for (int x = 0; x < shown.Width(); ++x) {
        // Cells are 5 pixels wide and high: 15 columns cover 3 to 77, and row 29 covers 5 * 29 - 2
        // = 143 to 147.
        const bool bar = x >= 3 && x <= 77 && y >= 143 && y <= 147;  // row 29
        // Outside the bar the old picture must still stand, so the shift may not be drawn before
        // the last flash. Wrong pixels are summed to give one failure per refresh instead of
        // thousands.
        wrong += shown.At(x, y) != (bar ? colours[k] : before.At(x, y)) ? 1 : 0;
      }
    EXPECT_EQ(wrong, 0) << "pixels off at refresh " << k;
  }
}

TEST_F(RowRemovalTest, WithNoFullRowNothingIsDrawnAndTheCountStays) {
  SetRows({{30, "22222222222222."}});
  setup.Rows() = 7;
  const forms::Pixels before = picture.Buffer();
  ClearTimeline();
  setup.ClearFullRows();
  EXPECT_TRUE(Timeline().empty());
  EXPECT_EQ(picture.RefreshCount(), 0);
  EXPECT_TRUE(picture.Buffer() == before);
  EXPECT_EQ(game.Rows(), 7);
}

TEST_F(RowRemovalTest, LockedPieceWithFullRowFlashesThenShifts) {
  SetRows({{30, "3333....3333333"}});
  setup.FirstPiece() = true;  // a fresh game: the first tick places the bar
  ScriptPiece(1, 5);
  Tick();
  // From row 1 the bar needs 29 falls to reach row 30. The limit of 40 keeps a piece that never
  // comes to rest from looping forever.
  for (int tick = 0; tick < 40 && game.Falling(); ++tick) Tick();
  ASSERT_FALSE(game.Falling()) << "the bar rests in the gap";
  ASSERT_EQ(PieceCells(), (Cells{{{5, 30}, {6, 30}, {7, 30}, {8, 30}}}));

  ClearTimeline();
  ScriptPiece(2, 1);
  const std::int64_t start = runtime.NowMs();
  Tick();  // locks, flashes row 30, shifts, counts, places the next piece
  EXPECT_EQ(Timeline(), OnePass(30, 1));
  EXPECT_EQ(game.Rows(), 1);
  EXPECT_EQ(window.rows_shown, 1);
  EXPECT_EQ(game.PieceType(), 2);
  // The bar and the eleven blocks beside it made up the full row, so the board holds nothing else
  // once it is removed.
  EXPECT_EQ(FilledCells().size(), 4u) << "only the new piece is left";
  EXPECT_TRUE(ShowsBoard());
  // The flash held the tick for 150 ms; the next tick comes a whole interval after it ended.
  EXPECT_EQ(runtime.NowMs(), start + 700 + 150);
  Tick();
  EXPECT_EQ(runtime.NowMs(), start + 700 + 150 + 700);
}

// --- counting ---

struct ScheduleCase {
  int reaches;
  int interval_ms;  // 0: unchanged
  int level;        // 0: unchanged
};

class AddRowSchedule : public RowRemovalTest, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(AddRowSchedule, SetsIntervalAndLevelAtEveryTenthRowOnly) {
  const ScheduleCase& c = GetParam();
  // For the case that reaches 0 this starts the count at -1.
  setup.Rows() = static_cast<std::int16_t>(c.reaches - 1);
  // 99 and 555 are results that no case expects, so a value left alone can be told from one set
  // again.
  setup.Level() = 99;
  window.level_shown = 99;
  window.Timer1().SetInterval(555);
  setup.AddRow();
  EXPECT_EQ(game.Rows(), c.reaches);
  EXPECT_EQ(window.rows_shown, c.reaches);
  EXPECT_EQ(window.Timer1().Interval(), c.interval_ms ? c.interval_ms : 555);
  EXPECT_EQ(game.Level(), c.level ? c.level : 99);
  EXPECT_EQ(window.level_shown, c.level ? c.level : 99);
}

// The level is twice the tens plus one: 30 rows give 7, 1000 give 201. The interval loses 1 ms per
// ten rows down to 697, then drops to 20 at 40 rows and is 1 in each tested case from 50 on. The
// cases with 0 lie between the tens, some right beside one.
INSTANTIATE_TEST_SUITE_P(
    Rows, AddRowSchedule,
    ::testing::Values(ScheduleCase{0, 700, 1}, ScheduleCase{10, 699, 3}, ScheduleCase{20, 698, 5},
                      ScheduleCase{30, 697, 7}, ScheduleCase{40, 20, 9}, ScheduleCase{50, 1, 11},
                      ScheduleCase{60, 1, 13}, ScheduleCase{70, 1, 15}, ScheduleCase{1000, 1, 201},
                      ScheduleCase{1, 0, 0}, ScheduleCase{11, 0, 0}, ScheduleCase{35, 0, 0},
                      ScheduleCase{49, 0, 0}, ScheduleCase{51, 0, 0}),
    [](const auto& p) { return "Reaching" + std::to_string(p.param.reaches); });

TEST_F(RowRemovalTest, TwoRowsFromNineAppliesTheScheduleAtTenOnly) {
  SetRows({{29, "111111111111111"}, {30, "222222222222222"}});
  setup.Rows() = 9;
  ClearTimeline();
  setup.ClearFullRows();
  std::vector<std::string> reports;
  // Interval reports are left out, so their place relative to the level is not fixed here; the
  // timer is checked below instead.
  for (const auto& [position, text] : notes)
    if (text.rfind("Rows", 0) == 0 || text.rfind("Level", 0) == 0) reports.push_back(text);
  // The level changes between the two counts, so the schedule runs within the first pass and not
  // once after both.
  EXPECT_EQ(reports, (std::vector<std::string>{"Rows 10 over the redrawn board", "Level 3",
                                               "Rows 11 over the redrawn board"}));
  EXPECT_EQ(window.Timer1().Interval(), 699);
  EXPECT_EQ(game.Level(), 3);
}

// The counter is 16 bits wide: it stops at its largest value rather than wrapping to negative.
TEST_F(RowRemovalTest, CountHoldsAtItsLargestValue) {
  setup.Rows() = 32766;
  setup.AddRow();
  EXPECT_EQ(game.Rows(), 32767);
  EXPECT_EQ(window.rows_shown, 32767);
  setup.AddRow();
  EXPECT_EQ(game.Rows(), 32767);
  EXPECT_EQ(window.rows_shown, 32767);

  // Goes through the whole removal this time: a count that can rise no further must not keep the
  // row on the board.
  SetRows({{30, "222222222222222"}});
  setup.ClearFullRows();
  EXPECT_TRUE(RowEmpty(30)) << "the row is still removed";
  EXPECT_EQ(game.Rows(), 32767);
  EXPECT_EQ(window.rows_shown, 32767);
}

}  // namespace
}  // namespace rules::testing
