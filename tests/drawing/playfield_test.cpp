// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/playfield.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "forms/headless/headless_runtime.h"

namespace drawing {
namespace {

using forms::ColorRef;
using forms::Pixels;

// Blank() fills with this colour while the palette takes picture.BackColor(); the comparisons hold
// only while the two are equal.
constexpr ColorRef kBack = forms::headless::HeadlessRuntime::kButtonFace;

// Equal buffers, or the first pixel that differs.
::testing::AssertionResult SamePixels(const Pixels& actual, const Pixels& expected) {
  // Equal sizes let the loops read both buffers within one set of bounds.
  if (actual.Width() != expected.Width() || actual.Height() != expected.Height())
    return ::testing::AssertionFailure() << "sizes differ";
  for (int y = 0; y < actual.Height(); ++y)
    for (int x = 0; x < actual.Width(); ++x)
      if (actual.At(x, y) != expected.At(x, y))
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << std::hex << actual.At(x, y)
               << ", expected " << expected.At(x, y);
  return ::testing::AssertionSuccess();
}

// Tests draw through playfield into picture, then compare the picture's buffer with an expectation
// that Blank() and ExpectCell build without calling Playfield.
class PlayfieldTest : public ::testing::Test {
 protected:
  PlayfieldTest() { palette.Fill(picture.BackColor()); }

  // A buffer of the drawing area's size in the background colour, to build expectations in.
  Pixels Blank() const {
    return Pixels(picture.Buffer().Width(), picture.Buffer().Height(), kBack);
  }

  // The square of cell (x, y) as it must look: a 16-pixel ring around a 3 by 3 centre, written
  // pixel by pixel from the cell geometry.
  static void ExpectCell(Pixels& expected, int x, int y, ColorRef fill, ColorRef border) {
    // A square is centred on (5x, 5y) and reaches two pixels each way. Cell (1, 1) covers pixels 3
    // to 7 in both directions and cell (2, 1) starts at 8, so neighbours touch without
    // overlapping.
    for (int py = 5 * y - 2; py <= 5 * y + 2; ++py)
      for (int px = 5 * x - 2; px <= 5 * x + 2; ++px) {
        const bool ring = px == 5 * x - 2 || px == 5 * x + 2 || py == 5 * y - 2 || py == 5 * y + 2;
        // FillBox includes both corners, so equal corners fill a single pixel.
        expected.FillBox(px, py, px, py, ring ? border : fill);
      }
  }

  // Members are built in the order declared: picture takes runtime, and playfield takes picture
  // and palette, so each must follow what it uses.
  forms::headless::HeadlessRuntime runtime;
  forms::headless::HeadlessPictureBox picture{runtime,
                                              forms::PictureLayout{"Picture1", {8, 8, 85, 160}, 2}};
  Palette palette;
  Playfield playfield{picture, palette};
};

// The colours are written out instead of being read from the palette, so a wrong palette entry
// fails the test too.
struct CellCase {
  std::int16_t x, y;
  std::uint8_t index;
  ColorRef fill, border;
};

// PlayfieldTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would add a second Test base.
class DrawCellRing : public PlayfieldTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(DrawCellRing, PaintsTheRingInTheBorderColourAndTheCentreInTheFillAndNothingElse) {
  const CellCase& c = GetParam();
  playfield.DrawCell(c.x, c.y, c.index);
  Pixels expected = Blank();
  ExpectCell(expected, c.x, c.y, c.fill, c.border);
  EXPECT_TRUE(SamePixels(picture.Buffer(), expected));
  // Spot checks that name the corners the line rules could lose.
  const int l = 5 * c.x - 2, r = 5 * c.x + 2, t = 5 * c.y - 2, b = 5 * c.y + 2;
  EXPECT_EQ(picture.Buffer().At(l, t), c.border);
  EXPECT_EQ(picture.Buffer().At(r, t), c.border);
  EXPECT_EQ(picture.Buffer().At(l, b), c.border);
  EXPECT_EQ(picture.Buffer().At(r, b), c.border);
  EXPECT_EQ(picture.Buffer().At(5 * c.x, 5 * c.y), c.fill);
}

// The cases take in the four corners of the board and use each index from 1 to 7 once. Indexes 6
// and 7 have a black ring.
INSTANTIATE_TEST_SUITE_P(Cells, DrawCellRing,
                         ::testing::Values(CellCase{1, 1, 1, 0x00C0C0C0, 0x00808080},
                                           CellCase{7, 12, 2, 0x000000FF, 0x00000080},
                                           CellCase{15, 30, 3, 0x00FF00FF, 0x00800080},
                                           CellCase{15, 1, 4, 0x00FF0000, 0x00800000},
                                           CellCase{1, 30, 5, 0x0000FF00, 0x00008000},
                                           CellCase{8, 15, 6, 0x0000FFFF, 0x00000000},
                                           CellCase{2, 29, 7, 0x00FFFF00, 0x00000000}));

// The bounding box of every pixel that is not background.
struct Bounds {
  // The limits start inside out, so the first painted pixel replaces all four; with nothing
  // painted, right and bottom stay -1.
  int left = 1000, top = 1000, right = -1, bottom = -1;
};
Bounds PaintedBounds(const Pixels& pixels) {
  Bounds bounds;
  for (int y = 0; y < pixels.Height(); ++y)
    for (int x = 0; x < pixels.Width(); ++x)
      if (pixels.At(x, y) != pixels.BackColor()) {
        bounds.left = std::min(bounds.left, x);
        bounds.top = std::min(bounds.top, y);
        bounds.right = std::max(bounds.right, x);
        bounds.bottom = std::max(bounds.bottom, y);
      }
  return bounds;
}

// The last cell, (15, 30), ends at 5 * 15 + 2 = 77 and 5 * 30 + 2 = 152; the first, (1, 1), starts
// at 5 - 2 = 3 both ways.
TEST_F(PlayfieldTest, CornerCellsStayInsideThePlayfieldPixels) {
  playfield.DrawCell(15, 30, 1);
  Bounds bounds = PaintedBounds(picture.Buffer());
  EXPECT_EQ(bounds.right, 77);
  EXPECT_EQ(bounds.bottom, 152);

  picture.Clear();
  playfield.DrawCell(1, 1, 1);
  bounds = PaintedBounds(picture.Buffer());
  EXPECT_EQ(bounds.left, 3);
  EXPECT_EQ(bounds.top, 3);
}

TEST_F(PlayfieldTest, IndexZeroErasesExactlyTheSquareAndLeavesNeighboursAlone) {
  // Four neighbours share an edge with (5, 5) and two touch its corners. Its square spans pixels
  // 23 to 27, while (4, 5) ends at 22 and (6, 5) starts at 28, so erasing one pixel too far left
  // or right shows.
  const std::int16_t neighbours[][2] = {{4, 5}, {6, 5}, {5, 4}, {5, 6}, {4, 4}, {6, 6}};
  for (const auto& n : neighbours) playfield.DrawCell(n[0], n[1], 2);
  playfield.DrawCell(5, 5, 2);
  playfield.DrawCell(5, 5, 0);

  Pixels expected = Blank();
  for (const auto& n : neighbours) ExpectCell(expected, n[0], n[1], 0x000000FF, 0x00000080);
  EXPECT_TRUE(SamePixels(picture.Buffer(), expected));
}

TEST_F(PlayfieldTest, DrawPieceDrawsItsFourCellsInOneIndex) {
  const std::int16_t cells[4][2] = {{3, 7}, {4, 7}, {4, 8}, {4, 9}};
  PiecePlaces piece;
  for (int i = 0; i < 4; ++i) piece[static_cast<std::size_t>(i)] = {cells[i][0], cells[i][1]};
  playfield.DrawPiece(piece, 4);

  Pixels expected = Blank();
  for (const auto& c : cells) ExpectCell(expected, c[0], c[1], 0x00FF0000, 0x00800000);
  EXPECT_TRUE(SamePixels(picture.Buffer(), expected));

  // Index 0 at the same four places must bring back the plain background; the game erases a piece
  // this way before moving it.
  playfield.DrawPiece(piece, 0);
  EXPECT_TRUE(SamePixels(picture.Buffer(), Blank()));
}

TEST_F(PlayfieldTest, RedrawBoardOfAnEmptyBoardLeavesOnlyBackground) {
  // The box starts at pixel 0 and reaches past 77 across and 152 down, where the last cell ends,
  // so clearing only the cells' squares would leave a visible margin.
  picture.Box(0, 0, 80, 155, 0x00123456);  // whatever was there before
  playfield.RedrawBoard({});
  EXPECT_TRUE(SamePixels(picture.Buffer(), Blank()));
}

TEST_F(PlayfieldTest, RedrawBoardClearsThenDrawsEachFilledCellInItsOwnColour) {
  playfield.DrawCell(9, 9, 1);  // a cell the board no longer holds
  // Cell (9, 9) is not in this list, so its square must be gone after the redraw.
  const BoardBlock blocks[] = {{{1, 30}, 6}, {{15, 30}, 7}, {{8, 2}, 3}};
  playfield.RedrawBoard(blocks);

  Pixels expected = Blank();
  ExpectCell(expected, 1, 30, 0x0000FFFF, 0x00000000);
  ExpectCell(expected, 15, 30, 0x00FFFF00, 0x00000000);
  ExpectCell(expected, 8, 2, 0x00FF00FF, 0x00800080);
  EXPECT_TRUE(SamePixels(picture.Buffer(), expected));
}

TEST_F(PlayfieldTest, FillRowCoversTheFifteenCellsOfTheRowWithoutARing) {
  playfield.FillRow(30, 0x0000FFFF);
  Pixels expected = Blank();
  // Row 30 spans 5 * 30 - 2 = 148 to 152, and columns 1 to 15 span 3 to 77. Neighbouring squares
  // touch, so the row is one unbroken box.
  expected.FillBox(3, 148, 77, 152, 0x0000FFFF);
  EXPECT_TRUE(SamePixels(picture.Buffer(), expected));
}

}  // namespace
}  // namespace drawing
