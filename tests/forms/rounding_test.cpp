#include "forms/rounding.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace forms {
namespace {

struct RoundCase {
  double value;
  int expected;
};

class RoundHalfEvenTable : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundHalfEvenTable, RoundsToNearestWithHalvesToEven) {
  EXPECT_EQ(RoundHalfEven(GetParam().value), GetParam().expected) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Values, RoundHalfEvenTable,
                         ::testing::Values(RoundCase{0.0, 0}, RoundCase{0.5, 0}, RoundCase{1.5, 2},
                                           RoundCase{2.5, 2}, RoundCase{3.5, 4}, RoundCase{-0.5, 0},
                                           RoundCase{-1.5, -2}, RoundCase{-2.5, -2},
                                           RoundCase{127.5, 128}, RoundCase{128.5, 128},
                                           RoundCase{0.49999, 0}, RoundCase{0.50001, 1},
                                           RoundCase{2.4, 2}, RoundCase{2.6, 3},
                                           RoundCase{-2.6, -3}, RoundCase{-0.4, 0},
                                           RoundCase{7.0, 7}, RoundCase{-7.0, -7}));

TEST(ToInt16, PassesValuesInRangeAndSaturatesOutside) {
  EXPECT_EQ(ToInt16(0), 0);
  EXPECT_EQ(ToInt16(-1), -1);
  EXPECT_EQ(ToInt16(32767), 32767);
  EXPECT_EQ(ToInt16(-32768), -32768);
  EXPECT_EQ(ToInt16(32768), 32767) << "must not wrap to -32768";
  EXPECT_EQ(ToInt16(100000), 32767);
  EXPECT_EQ(ToInt16(-32769), -32768) << "must not wrap to 32767";
  EXPECT_EQ(ToInt16(-100000), -32768);
}

}  // namespace
}  // namespace forms
