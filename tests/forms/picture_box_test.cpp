// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "forms/forms.h"
#include "forms/headless/headless_runtime.h"

namespace forms {
namespace {

using headless::HeadlessPictureBox;
using headless::HeadlessRuntime;

// Checks how a picture box gets its drawing buffer from its size and border, and that a new or
// cleared box shows nothing but its background. The boxes are built directly on a HeadlessRuntime,
// without a form, and Painted reads the buffer pixel by pixel to find what was drawn.
constexpr ColorRef kInk = RGB(0, 0, 255);

// A pixel drawn in the background colour counts as unpainted, so a test must draw in a colour that
// differs from it.
std::set<std::pair<int, int>> Painted(const Pixels& pixels) {
  std::set<std::pair<int, int>> painted;
  for (int y = 0; y < pixels.Height(); ++y)
    for (int x = 0; x < pixels.Width(); ++x)
      if (pixels.At(x, y) != pixels.BackColor()) painted.insert({x, y});
  return painted;
}

struct SizeCase {
  int outer_width, outer_height, border;
  int area_width, area_height;
};

class PictureBoxSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PictureBoxSize, DrawingAreaIsTheOuterSizeLessTheBorderOnEachSide) {
  HeadlessRuntime runtime;
  const SizeCase& c = GetParam();
  // The layout's 10 by 10 is a size no case expects, so the results must come from SetOuterSize.
  HeadlessPictureBox picture(runtime, PictureLayout{"Picture1", {0, 0, 10, 10}, c.border});
  picture.SetOuterSize(c.outer_width, c.outer_height);
  EXPECT_EQ(picture.OuterWidth(), c.outer_width);
  EXPECT_EQ(picture.OuterHeight(), c.outer_height);
  EXPECT_EQ(picture.Buffer().Width(), c.area_width);
  EXPECT_EQ(picture.Buffer().Height(), c.area_height);
}

// The border is taken off twice: 85 - 2 * 2 = 81. In the last case 3 - 4 would be negative and the
// width stays at 0, while the height keeps 5 - 4 = 1.
INSTANTIATE_TEST_SUITE_P(Sizes, PictureBoxSize,
                         ::testing::Values(SizeCase{85, 160, 2, 81, 156},
                                           SizeCase{110, 160, 2, 106, 156},
                                           SizeCase{85, 160, 0, 85, 160}, SizeCase{3, 5, 2, 0, 1}));

TEST(PictureBox, TakesItsSizeFromItsLayoutAndStartsInTheButtonFaceColour) {
  HeadlessRuntime runtime;
  HeadlessPictureBox picture(runtime, PictureLayout{"Picture1", {8, 8, 85, 160}, 2});
  EXPECT_EQ(picture.Buffer().Width(), 81);
  EXPECT_EQ(picture.Buffer().Height(), 156);
  EXPECT_EQ(picture.BackColor(), HeadlessRuntime::kButtonFace);
  EXPECT_TRUE(Painted(picture.Buffer()).empty());
}

TEST(PictureBox, ClearReturnsEveryPixelToTheBackground) {
  HeadlessRuntime runtime;
  HeadlessPictureBox picture(runtime, PictureLayout{"Picture1", {0, 0, 85, 160}, 2});
  picture.Box(0, 0, 80, 155, kInk);
  picture.Clear();
  EXPECT_TRUE(Painted(picture.Buffer()).empty());
}

}  // namespace
}  // namespace forms
