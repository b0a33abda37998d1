// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/spawn.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>

#include "forms/clock_random.h"
#include "forms/headless/headless_runtime.h"

namespace rules {
namespace {

constexpr std::int64_t kAllNumbers = std::int64_t{1} << 24;

// Every number the generator can return, k / 2^24 for k = 0 .. 2^24 - 1, walked once: the type
// each gives, and the base column for each of the three column multipliers.
class EveryRandomNumber : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    types_ = {};
    columns_ = {};
    for (std::uint32_t k = 0; k < kAllNumbers; ++k) {
      const float r = forms::RndFromBits(k);
      ++types_[Slot(TypeFromNumber(r), types_.size())];
      for (int m = 10; m <= 12; ++m)
        ++columns_[static_cast<std::size_t>(m - 10)][Slot(ColumnFromNumber(r, m), 16)];
    }
  }

  // Out-of-range results land in the last slot, where the tests expect nothing.
  static std::size_t Slot(int value, std::size_t size) {
    return value >= 0 && static_cast<std::size_t>(value) < size - 1
               ? static_cast<std::size_t>(value)
               : size - 1;
  }

  // The count a share of the 27 units of x = r * 27 + 1 (or of m units of r * m + 1) must get.
  static double Share(double width, double units) {
    return static_cast<double>(kAllNumbers) * width / units;
  }

  static std::array<std::int64_t, 9> types_;                    // 0 = draw again, 1..7, other
  static std::array<std::array<std::int64_t, 16>, 3> columns_;  // by m - 10; 0..14, other
};

std::array<std::int64_t, 9> EveryRandomNumber::types_;
std::array<std::array<std::int64_t, 16>, 3> EveryRandomNumber::columns_;

// Single-precision rounding moves a boundary between two results by at most a few of the 2^24
// numbers; a wrong tie rule or a wrong multiplier moves it by hundreds of thousands.
constexpr double kSlack = 3.0;

TEST_F(EveryRandomNumber, TypesComeInTheWeightsThreeFiveThreeFiveThreeFiveOneAndAHalf) {
  // Units of x per result: R = 1 and 28 cover half a unit each, every other R a whole one;
  // R = 1, 2 redraw (1.5), 3..5 type 1, 6..10 type 2, 11..13 type 3, 14..18 type 4, 19..21
  // type 5, 22..26 type 6, 27..28 type 7 (1.5).
  constexpr std::array<double, 8> kWidth = {1.5, 3, 5, 3, 5, 3, 5, 1.5};
  for (int t = 0; t <= 7; ++t)
    EXPECT_NEAR(static_cast<double>(types_[static_cast<std::size_t>(t)]),
                Share(kWidth[static_cast<std::size_t>(t)], 27), kSlack)
        << "type " << t;
  EXPECT_EQ(types_[8], 0) << "a type outside 0..7";
  EXPECT_NEAR(static_cast<double>(types_[0]), static_cast<double>(kAllNumbers) / 18.0, kSlack)
      << "one draw in 18 is drawn again";
}

TEST_F(EveryRandomNumber, BaseColumnsRunFromOneToMPlusOneWithHalfWeightEnds) {
  for (int m = 10; m <= 12; ++m) {
    const auto& counts = columns_[static_cast<std::size_t>(m - 10)];
    EXPECT_EQ(counts[0], 0) << "m = " << m << ": column 0";
    for (int h = m + 2; h < 16; ++h)
      EXPECT_EQ(counts[static_cast<std::size_t>(h)], 0) << "m = " << m << ", h = " << h;
    for (int h = 1; h <= m + 1; ++h) {
      const double width = (h == 1 || h == m + 1) ? 0.5 : 1.0;
      EXPECT_NEAR(static_cast<double>(counts[static_cast<std::size_t>(h)]), Share(width, m), kSlack)
          << "m = " << m << ", h = " << h;
    }
  }
}

struct SpawnCase {
  int type;
  std::array<std::array<int, 2>, 4> cells;  // at h = 5, cells 1 to 4 in order
};

class SpawnShape : public ::testing::TestWithParam<SpawnCase> {};

TEST_P(SpawnShape, ListsTheCellsInTheOrderThatDecidesTheTurn) {
  const Piece cells = SpawnCells(GetParam().type, 5);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(cells(i).X, GetParam().cells[static_cast<std::size_t>(i - 1)][0]) << "cell " << i;
    EXPECT_EQ(cells(i).Y, GetParam().cells[static_cast<std::size_t>(i - 1)][1]) << "cell " << i;
    EXPECT_FALSE(cells(i).CanFall);
  }
}

INSTANTIATE_TEST_SUITE_P(Types, SpawnShape,
                         ::testing::Values(SpawnCase{1, {{{5, 1}, {6, 1}, {7, 1}, {8, 1}}}},
                                           SpawnCase{2, {{{5, 1}, {6, 1}, {7, 1}, {6, 2}}}},
                                           SpawnCase{3, {{{5, 1}, {6, 1}, {5, 2}, {6, 2}}}},
                                           SpawnCase{4, {{{5, 1}, {6, 1}, {6, 2}, {6, 3}}}},
                                           SpawnCase{5, {{{5, 1}, {6, 1}, {5, 2}, {5, 3}}}},
                                           SpawnCase{6, {{{5, 2}, {5, 3}, {6, 1}, {6, 2}}}},
                                           SpawnCase{7, {{{5, 1}, {5, 2}, {6, 2}, {6, 3}}}}));

TEST(Spawn, NoSpawnPositionIncludesColumnFifteen) {
  for (int type = 1; type <= 7; ++type) {
    int rightmost = 0;
    for (int h = 1; h <= ColumnMultiplier(type) + 1; ++h) {
      const Piece cells = SpawnCells(type, h);
      for (int i = 1; i <= 4; ++i) {
        EXPECT_GE(cells(i).X, 1);
        EXPECT_LE(cells(i).Y, 3);
        rightmost = std::max(rightmost, static_cast<int>(cells(i).X));
      }
    }
    EXPECT_EQ(rightmost, 14) << "type " << type;
  }
}

TEST(Spawn, DrawTypeDrawsAgainWhileTheTypeRoundsToZero) {
  forms::headless::HeadlessRuntime runtime;
  // r = 0 gives R = 1; r = 1/27 gives R = 2 and R / 4 = 0.5, which rounds to 0 as well.
  runtime.Rng().Script({0.0f, 1.0f / 27.0f, 19.0f / 27.0f});
  EXPECT_EQ(DrawType(runtime.Rng()), 5);
  EXPECT_EQ(runtime.Rng().RndCount(), 3);
}

TEST(Spawn, DrawColumnUsesTheMultiplierOfTheType) {
  forms::headless::HeadlessRuntime runtime;
  const float largest = forms::RndFromBits(0xFFFFFF);
  runtime.Rng().Script({largest, largest, largest, 0.0f});
  EXPECT_EQ(DrawColumn(runtime.Rng(), 1), 11);
  EXPECT_EQ(DrawColumn(runtime.Rng(), 2), 12);
  EXPECT_EQ(DrawColumn(runtime.Rng(), 7), 13);
  EXPECT_EQ(DrawColumn(runtime.Rng(), 4), 1);
}

}  // namespace
}  // namespace rules
