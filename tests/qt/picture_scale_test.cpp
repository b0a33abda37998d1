// SPDX-License-Identifier: GPL-3.0-or-later
// At any scale factor the playfield fills its frame exactly and the logo its own size, both by
// nearest neighbour: every device pixel shows one source pixel unmixed, every source pixel shows,
// and the widths of the source pixels differ by at most one device pixel (none at a whole
// factor). The factor comes from QT_SCALE_FACTOR, set for this process by ctest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <QTest>

#include "forms/qt/color_convert.h"
#include "forms/qt/image_widget.h"
#include "forms/qt/nearest_scale.h"
#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

qreal Factor() {
  return qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble();
}

int Device(int logical) {
  return static_cast<int>(std::lround(logical * Factor()));
}

// A picture whose pixels all differ, so any smoothing or shift shows as a wrong colour.
QRgb Distinct(int x, int y) {
  return qRgb(20 * x + 5, 30 * y + 5, 200 - 10 * x);
}

QImage DistinctImage(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, Distinct(x, y));
  return image;
}

// Checks `shown` at `frame` against a source of Distinct colours, and says what went wrong where.
void ExpectNearestFill(const QImage& shown, const QRect& frame, QSize source) {
  std::map<QRgb, QPoint> pixel_of;
  for (int y = 0; y < source.height(); ++y)
    for (int x = 0; x < source.width(); ++x) pixel_of[Distinct(x, y)] = QPoint(x, y);
  std::vector<int> widths(static_cast<std::size_t>(source.width()), 0);
  std::vector<int> heights(static_cast<std::size_t>(source.height()), 0);
  for (int y = frame.top(); y <= frame.bottom(); ++y) {
    int last_x = -1;
    for (int x = frame.left(); x <= frame.right(); ++x) {
      const auto found = pixel_of.find(shown.pixel(x, y) | 0xff000000);
      ASSERT_NE(found, pixel_of.end())
          << "device pixel " << x << "," << y << " shows no source pixel at " << Factor();
      const QPoint from = found->second;
      ASSERT_TRUE(from.x() == last_x || from.x() == last_x + 1)
          << "device pixel " << x << "," << y << " skips or repeats a column at " << Factor();
      last_x = from.x();
      if (y == frame.top()) ++widths[static_cast<std::size_t>(from.x())];
      if (x == frame.left()) ++heights[static_cast<std::size_t>(from.y())];
    }
    ASSERT_EQ(last_x, source.width() - 1) << "row " << y << " stops short at " << Factor();
  }
  for (const std::vector<int>* sizes : {&widths, &heights}) {
    const auto [low, high] = std::minmax_element(sizes->begin(), sizes->end());
    EXPECT_GE(*low, 1) << "a source pixel is missing at " << Factor();
    EXPECT_LE(*high - *low, 1) << "uneven scaling at " << Factor();
    if (Factor() == std::floor(Factor())) {
      EXPECT_EQ(*low, *high) << "whole factor, uneven blocks";
    }
  }
  // And it is exactly the picture the shared scaling gives.
  EXPECT_EQ(
      shown.copy(frame).convertToFormat(QImage::Format_RGB32),
      ScaledNearest(DistinctImage(source), frame.size()).convertToFormat(QImage::Format_RGB32));
}

TEST(PictureScale, ThePlayfieldFillsItsFrameByNearestNeighbour) {
  QtRuntime runtime;
  auto form = runtime.CreateForm(testing::MainLayout(), nullptr);
  QtForm& main = testing::AsQt(*form);
  testing::ShowActive(main);
  QtPictureBox& picture = main.GetPicture("Picture1");
  ASSERT_DOUBLE_EQ(picture.Widget()->devicePixelRatioF(), Factor());
  const int w = picture.Buffer().Width();
  const int h = picture.Buffer().Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb c = Distinct(x, y);
      picture.Box(x, y, x, y, RGB(qRed(c), qGreen(c), qBlue(c)));
    }

  const QImage shown = picture.Widget()->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(Device(16), Device(12)));
  const QRect frame(QPoint(Device(2), Device(2)), QPoint(Device(14) - 1, Device(10) - 1));
  ExpectNearestFill(shown, frame, QSize(w, h));

  // The border keeps its colours right up to the frame.
  const QPalette& colors = picture.Widget()->palette();
  EXPECT_EQ(shown.pixel(0, shown.height() / 2), colors.color(QPalette::Dark).rgb());
  EXPECT_EQ(shown.pixel(shown.width() - 1, shown.height() / 2),
            colors.color(QPalette::Light).rgb());
  EXPECT_EQ(shown.pixel(frame.left() - 1, shown.height() / 2),
            colors.color(QPalette::Shadow).rgb());
}

TEST(PictureScale, TheLogoIsScaledTheSameWay) {
  const QImage logo = DistinctImage(QSize(7, 5));
  QWidget window;
  window.resize(20, 20);
  auto* image = new ImageWidget(logo, &window);
  image->setGeometry(2, 2, 10, 10);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  const QImage shown = image->grab().toImage();
  ExpectNearestFill(shown, QRect(0, 0, Device(7), Device(5)), logo.size());
}

}  // namespace
}  // namespace forms::qt
