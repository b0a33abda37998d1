// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/palette.h"

#include <gtest/gtest.h>

#include "forms/color.h"

namespace drawing {
namespace {

constexpr forms::ColorRef kBackground = 0x00F0F0F0;

struct Entry {
  int index;
  forms::ColorRef fill;
  forms::ColorRef border;
};

class PaletteEntry : public ::testing::TestWithParam<Entry> {};

TEST_P(PaletteEntry, HoldsItsColourReferences) {
  Palette palette;
  palette.Fill(kBackground);
  const Entry& e = GetParam();
  EXPECT_EQ(palette.Colors(e.index, kFill), e.fill) << "index " << e.index;
  EXPECT_EQ(palette.Colors(e.index, kBorder), e.border) << "index " << e.index;
}

// Values in the layout 0x00BBGGRR. Index 0 takes the background for both parts; 6 and 7 get
// only a fill, so their borders stay black.
INSTANTIATE_TEST_SUITE_P(
    Indices, PaletteEntry,
    ::testing::Values(Entry{0, kBackground, kBackground}, Entry{1, 0x00C0C0C0, 0x00808080},
                      Entry{2, 0x000000FF, 0x00000080}, Entry{3, 0x00FF00FF, 0x00800080},
                      Entry{4, 0x00FF0000, 0x00800000}, Entry{5, 0x0000FF00, 0x00008000},
                      Entry{6, 0x0000FFFF, 0x00000000}, Entry{7, 0x00FFFF00, 0x00000000}));

TEST(Palette, IsAllBlackUntilFilled) {
  const Palette palette;
  for (int index = 0; index < kPaletteSize; ++index) {
    EXPECT_EQ(palette.Colors(index, kFill), 0u);
    EXPECT_EQ(palette.Colors(index, kBorder), 0u);
  }
}

}  // namespace
}  // namespace drawing
