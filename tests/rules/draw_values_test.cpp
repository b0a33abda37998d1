// SPDX-License-Identifier: GPL-3.0-or-later
// Single generator values whose type or column changes if the draw is computed in double
// precision or rounds halves away from zero. Counting every value cannot see these: each fault
// moves only a handful of the 2^24 values.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "forms/clock_random.h"
#include "rules/spawn.h"

namespace rules {
namespace {

struct DrawValueCase {
  const char* name;
  float r;
  int multiplier;  // 0 for the type draw, else the column draw with this m
  int expected;
};

void PrintTo(const DrawValueCase& c, std::ostream* os) {
  *os << c.name;
}

float Bits(std::uint32_t bits24) {
  return forms::RndFromBits(bits24);
}

class DrawValue : public ::testing::TestWithParam<DrawValueCase> {};

TEST_P(DrawValue, GivesTheSinglePrecisionHalfToEvenResult) {
  const DrawValueCase& c = GetParam();
  const int result = c.multiplier == 0 ? TypeFromNumber(c.r) : ColumnFromNumber(c.r, c.multiplier);
  EXPECT_EQ(result, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DrawValue,
    ::testing::Values(
        // r * 27 + 1 is exactly 18.5 in single precision (18.50000083 in double): R = 18, t = 4.
        DrawValueCase{"Type18Point5GivesFour", Bits(10874122), 0, 4},
        // Exactly 21.5 in single precision, 21.4999990 in double: R = 22, t = round(5.5) = 6.
        DrawValueCase{"Type21Point5GivesSix", Bits(12738256), 0, 6},
        // 9.5 gives R = 10 and R / 4 = 2.5 gives 2; away from zero would give 3.
        DrawValueCase{"Type9Point5GivesTwo", Bits(5281716), 0, 2},
        DrawValueCase{"ColumnSevenEighthsOfTen", 0.75f, 10, 8},
        DrawValueCase{"ColumnEighthOfTwelve", 0.125f, 12, 2},
        // Exactly 4.5 in single precision, 4.50000024 in double.
        DrawValueCase{"Column4Point5OfTwelveGivesFour", Bits(4893355), 12, 4},
        // Exactly 7.5 in single precision, 7.49999976 in double.
        DrawValueCase{"Column7Point5OfTenGivesEight", Bits(10905190), 10, 8}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace rules
