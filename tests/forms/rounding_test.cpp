// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace forms {
namespace {

// Checks two conversions to whole numbers: RoundHalfEven, which sends a half to its even
// neighbour, and ToInt16, which clamps to 16 bits. RoundHalfEven is held to a table of chosen
// values and then, over a dense range, to ReferenceHalfEven. Values far outside the int range are
// compared with the limits themselves, because the reference's cast could not hold them.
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

// The fast rounding relies on the floating-point unit; this walks quarters, values just off the
// halves and the int range's ends against a plain floor-and-compare reference.
int ReferenceHalfEven(double value) {
  double whole = std::floor(value);
  const double fraction = value - whole;
  // Floor goes downwards for negatives too, so the fraction is never negative: -2.5 gives -3 and
  // 0.5. For -3 fmod returns -1, hence the test against 0 and not 1; the odd value then moves up
  // to -2.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<int>(whole);
}

TEST(RoundHalfEven, AgreesWithTheReferenceAcrossTheRange) {
  for (int quarter = -4000; quarter <= 4000; ++quarter) {
    // Quarters are exact in binary, so every second odd step apart from rounding noise is avoided
    // and true halves such as 2.5 are reached.
    const double value = quarter / 4.0;
    ASSERT_EQ(RoundHalfEven(value), ReferenceHalfEven(value)) << value;
    // One representable step above a half is no longer a tie: just above 2.5 must give 3, while
    // 2.5 itself gives 2.
    ASSERT_EQ(RoundHalfEven(std::nextafter(value, 1e9)),
              ReferenceHalfEven(std::nextafter(value, 1e9)));
    ASSERT_EQ(RoundHalfEven(std::nextafter(value, -1e9)),
              ReferenceHalfEven(std::nextafter(value, -1e9)));
  }
  // The step is a power of two, so r stays exact as it adds up, and x runs from 1 to just below
  // 28.
  for (float r = 0.0f; r < 1.0f; r += 1.0f / 4096.0f) {
    const float x = r * 27.0f + 1.0f;
    ASSERT_EQ(RoundHalfEven(x), ReferenceHalfEven(x)) << x;
  }
  // Ties at the ends of the range: the even neighbour is 2147483646 here and the smallest int
  // below, so both results still fit.
  EXPECT_EQ(RoundHalfEven(2147483646.5), 2147483646);
  EXPECT_EQ(RoundHalfEven(-2147483647.5), -2147483648);
  EXPECT_EQ(RoundHalfEven(1e12), 2147483647) << "saturates instead of overflowing";
  EXPECT_EQ(RoundHalfEven(-1e12), -2147483647 - 1);
}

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
