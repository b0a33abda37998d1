// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/pixels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace forms {
namespace {

// Checks the drawing buffer on two counts: which pixels a box, line or block changes, and which
// rectangle the buffer reports as drawn. Painted collects the changed coordinates, while Rect and
// Bounds build the expected set and the rectangle around it. A new buffer reports itself as wholly
// drawn, so a test of what one drawing adds calls ResetDrawn first.
constexpr ColorRef kBack = RGB(240, 240, 240);
constexpr ColorRef kInk = RGB(255, 0, 0);

using Point = std::pair<int, int>;
using PointSet = std::set<Point>;

// Every pixel that no longer shows the background.
PointSet Painted(const Pixels& pixels) {
  PointSet painted;
  for (int y = 0; y < pixels.Height(); ++y)
    for (int x = 0; x < pixels.Width(); ++x)
      if (pixels.At(x, y) != pixels.BackColor()) painted.insert({x, y});
  return painted;
}

// The smallest rectangle holding every point; empty for no points.
PixelRect Bounds(const PointSet& points) {
  // The default rectangle stands for no pixels and has to equal what Drawn returns when nothing
  // was drawn; the zero-length line and the shapes outside the buffer rely on that.
  if (points.empty()) return {};
  // Starts from a real point, because starting from zeros would pull left and top to 0. All four
  // sides are inclusive: the single point (4, 6) gives {4, 6, 4, 6}.
  PixelRect bounds{points.begin()->first, points.begin()->second, points.begin()->first,
                   points.begin()->second};
  for (const auto& [x, y] : points)
    bounds = {std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x),
              std::max(bounds.bottom, y)};
  return bounds;
}

// Both corners are included, so Rect(2, 3, 5, 7) holds 4 * 5 = 20 points.
PointSet Rect(int left, int top, int right, int bottom) {
  PointSet points;
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) points.insert({x, y});
  return points;
}

struct BoxCase {
  const char* name;
  int x1, y1, x2, y2;
};

class FilledBox : public ::testing::TestWithParam<BoxCase> {};

// The cases all name the same rectangle by different corners, so one expected set serves them all.
TEST_P(FilledBox, CoversBothCornersWhateverTheCornerOrder) {
  Pixels pixels(10, 12, kBack);
  const BoxCase& c = GetParam();
  pixels.FillBox(c.x1, c.y1, c.x2, c.y2, kInk);
  EXPECT_EQ(Painted(pixels), Rect(2, 3, 5, 7));
  EXPECT_EQ(pixels.At(2, 3), kInk);
  EXPECT_EQ(pixels.At(5, 7), kInk);
}

// The last argument turns each case's name into the test's suffix; GoogleTest needs these to be
// unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(CornerOrders, FilledBox,
                         ::testing::Values(BoxCase{"TopLeftFirst", 2, 3, 5, 7},
                                           BoxCase{"BottomRightFirst", 5, 7, 2, 3},
                                           BoxCase{"TopRightFirst", 5, 3, 2, 7},
                                           BoxCase{"BottomLeftFirst", 2, 7, 5, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

// A box includes both corners, so it still paints when they coincide, whereas a line with equal
// ends paints nothing.
TEST(FilledBox, WithEqualCornersCoversOnePixel) {
  Pixels pixels(10, 10, kBack);
  pixels.FillBox(4, 6, 4, 6, kInk);
  EXPECT_EQ(Painted(pixels), (PointSet{{4, 6}}));
}

struct LineCase {
  const char* name;
  int x1, y1, x2, y2;
  PointSet expected;
};

class PlainLine : public ::testing::TestWithParam<LineCase> {};

// The end is left out in the direction of travel: from x = 1 to 5 the line paints 1 to 4, and from
// 5 to 1 it paints 5 to 2. Swapping the ends therefore changes the pixels.
TEST_P(PlainLine, CoversItsStartAndStopsOnePixelBeforeItsEnd) {
  Pixels pixels(10, 10, kBack);
  pixels.ResetDrawn();
  const LineCase& c = GetParam();
  pixels.Line(c.x1, c.y1, c.x2, c.y2, kInk);
  EXPECT_EQ(Painted(pixels), c.expected);
  // The reported rectangle must fit exactly, so the end pixel that is left out must not widen it
  // either.
  EXPECT_EQ(pixels.Drawn(), Bounds(c.expected)) << "what the screen is told changed";
}

INSTANTIATE_TEST_SUITE_P(
    Directions, PlainLine,
    ::testing::Values(LineCase{"RightWards", 1, 2, 5, 2, {{1, 2}, {2, 2}, {3, 2}, {4, 2}}},
                      LineCase{"LeftWards", 5, 2, 1, 2, {{5, 2}, {4, 2}, {3, 2}, {2, 2}}},
                      LineCase{"DownWards", 3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}}},
                      LineCase{"UpWards", 3, 4, 3, 1, {{3, 4}, {3, 3}, {3, 2}}},
                      LineCase{"OnePixelLong", 7, 7, 8, 7, {{7, 7}}},
                      LineCase{"ZeroLength", 4, 4, 4, 4, {}}),
    [](const auto& p) { return std::string(p.param.name); });

// Boxes and lines that reach past the buffer, or lie wholly outside it, draw their inside part
// and write nothing else.
struct ClipCase {
  const char* name;
  bool box;  // else a line
  int x1, y1, x2, y2;
  PointSet expected;
};

class Clipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(Clipping, DrawsOnlyWhatLiesInsideTheBuffer) {
  // With 6 columns and 5 rows the last pixel inside is (5, 4).
  Pixels pixels(6, 5, kBack);
  pixels.ResetDrawn();
  const ClipCase& c = GetParam();
  if (c.box)
    pixels.FillBox(c.x1, c.y1, c.x2, c.y2, kInk);
  else
    pixels.Line(c.x1, c.y1, c.x2, c.y2, kInk);
  EXPECT_EQ(Painted(pixels), c.expected);
  // A screen converts the drawn rectangle, so it must never reach past the buffer.
  EXPECT_EQ(pixels.Drawn(), Bounds(c.expected));
}

// The expected sets are the unclipped shape cut to the buffer. The line from x = -3 to 3 would
// cover -3 to 2, which leaves 0 to 2. Several misses are by a single pixel, such as the box
// starting at x = 6 or the one at y = 5, to catch a bound that is off by one.
INSTANTIATE_TEST_SUITE_P(
    Edges, Clipping,
    ::testing::Values(ClipCase{"BoxOverTopLeft", true, -3, -2, 1, 1, Rect(0, 0, 1, 1)},
                      ClipCase{"BoxOverBottomRight", true, 4, 3, 20, 30, Rect(4, 3, 5, 4)},
                      ClipCase{"BoxOverEverything", true, -9, -9, 99, 99, Rect(0, 0, 5, 4)},
                      ClipCase{"BoxLeftOfBuffer", true, -8, 1, -2, 3, {}},
                      ClipCase{"BoxRightOfBuffer", true, 6, 1, 40, 3, {}},
                      ClipCase{"BoxAboveBuffer", true, 1, -7, 3, -1, {}},
                      ClipCase{"BoxBelowBuffer", true, 1, 5, 3, 9, {}},
                      ClipCase{"LineFromOutside", false, -3, 2, 3, 2, Rect(0, 2, 2, 2)},
                      ClipCase{"LineIntoOutside", false, 3, 4, 3, 9, {{3, 4}}},
                      ClipCase{"LineWhollyOutside", false, -5, -1, 10, -1, {}},
                      ClipCase{"UprightLineBelowBuffer", false, 3, 7, 3, 12, {}},
                      ClipCase{"UprightLineAboveBuffer", false, 3, -9, 3, -2, {}}),
    [](const auto& p) { return std::string(p.param.name); });

// A 3 by 2 block whose pixels all differ, copied in at places inside and across the edges: each
// pixel lands at its own offset from the block's corner, and nothing outside the buffer is hit.
TEST(PaintBlock, CopiesEachPixelToItsPlaceAndClipsAtTheEdges) {
  Block<3, 2> block;
  // The red values run from 10 to 60 in row order, so a pixel taken from the wrong row or column
  // shows as a wrong colour.
  for (int i = 0; i < 6; ++i) block.pixels[static_cast<std::size_t>(i)] = RGB(10 * (i + 1), 0, 0);
  // At (3, 3) the block just fits the corner; at (4, 4) two pixels of its top row remain; at (-2,
  // -1) only its last pixel does, landing on (0, 0). The last three places miss the buffer by one
  // pixel.
  const struct {
    int x, y;
  } places[] = {{1, 1}, {0, 0}, {3, 3}, {4, 4}, {-2, -1}, {-3, 0}, {6, 0}, {0, 5}};
  for (const auto& at : places) {
    // A new buffer for each place keeps the block painted before from showing through.
    Pixels pixels(6, 5, kBack);
    pixels.Paint(block, at.x, at.y);
    for (int y = 0; y < pixels.Height(); ++y)
      for (int x = 0; x < pixels.Width(); ++x) {
        // Works back from the buffer to the block: with the block at (1, 1), pixel (3, 2) is
        // column 2 of row 1, which is entry 1 * 3 + 2 = 5.
        const int column = x - at.x;
        const int row = y - at.y;
        const bool inside = column >= 0 && column < 3 && row >= 0 && row < 2;
        const ColorRef expected =
            inside ? block.pixels[static_cast<std::size_t>(row * 3 + column)] : kBack;
        ASSERT_EQ(pixels.At(x, y), expected)
            << "block at (" << at.x << ", " << at.y << "), pixel (" << x << ", " << y << ")";
      }
  }
}

// The drawn rectangle grows with each drawing until the screen has looked, and a clear or a new
// size counts as all of the buffer.
TEST(Pixels, KeepsTheRectangleDrawnIntoSinceTheScreenLastLooked) {
  Pixels pixels(20, 10, kBack);
  EXPECT_EQ(pixels.Drawn(), (PixelRect{0, 0, 19, 9})) << "a new buffer is all new";
  pixels.ResetDrawn();
  EXPECT_TRUE(pixels.Drawn().Empty());
  pixels.FillBox(2, 3, 4, 3, kInk);
  Block<2, 2> block;
  pixels.Paint(block, 18, 8);   // inside, at the corner
  pixels.Paint(block, 19, -1);  // clipped to one pixel
  // The union of the three drawings: the box gives the left edge 2, the corner block the right 19
  // and the bottom 9, and the clipped block, of which only (19, 0) is inside, the top 0.
  EXPECT_EQ(pixels.Drawn(), (PixelRect{2, 0, 19, 9}));
  pixels.ResetDrawn();
  pixels.Paint(block, 30, 30);    // wholly outside
  pixels.Line(5, 5, 5, 5, kInk);  // no pixel
  // Drawings that change no pixel must not stretch the rectangle to the coordinates they were
  // given.
  EXPECT_TRUE(pixels.Drawn().Empty());
  pixels.Clear();
  EXPECT_EQ(pixels.Drawn(), (PixelRect{0, 0, 19, 9}));
  pixels.ResetDrawn();
  pixels.Resize(3, 4);
  EXPECT_EQ(pixels.Drawn(), (PixelRect{0, 0, 2, 3}));
}

TEST(Pixels, ClearAndResizeRestoreTheBackground) {
  Pixels pixels(4, 4, kBack);
  pixels.FillBox(0, 0, 3, 3, kInk);
  pixels.Clear();
  EXPECT_TRUE(Painted(pixels).empty());

  pixels.FillBox(0, 0, 3, 3, kInk);
  pixels.SetBackColor(RGB(1, 2, 3));
  // The new background is set first, so that the resize fills the buffer with it.
  pixels.Resize(7, 2);
  EXPECT_EQ(pixels.Width(), 7);
  EXPECT_EQ(pixels.Height(), 2);
  EXPECT_TRUE(Painted(pixels).empty());
  // Painted compares with the current background, whatever that is; this pins the actual colour,
  // at the last pixel of the new size.
  EXPECT_EQ(pixels.At(6, 1), RGB(1, 2, 3));
}

}  // namespace
}  // namespace forms
