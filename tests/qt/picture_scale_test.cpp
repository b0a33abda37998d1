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

#include <QApplication>
#include <QBackingStore>
#include <QPaintEvent>
#include <QTest>

#include "forms/qt/color_convert.h"
#include "forms/qt/image_widget.h"
#include "forms/qt/nearest_scale.h"
#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

// Qt keeps the factor in fixed point: 1.05 becomes 1.0499878.
qreal Factor() {
  const QWidget probe;
  return probe.devicePixelRatioF();
}

qreal AskedFactor() {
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

// The picture box at the game's size, shown in its window.
class PlayfieldScale : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::ShowActive(main_);
    picture_.SetOuterSize(85, 160);
    for (int y = 0; y < picture_.Buffer().Height(); ++y)
      for (int x = 0; x < picture_.Buffer().Width(); ++x) picture_.Box(x, y, x, y, Pattern(x, y));
    picture_.Refresh();
    ASSERT_NEAR(Factor(), AskedFactor(), 1e-4);
    ASSERT_EQ(widget_->devicePixelRatioF(), Factor());
  }

  // Neighbouring pixels always differ, so a shifted or stale pixel shows.
  static ColorRef Pattern(int x, int y) {
    return RGB((37 * x + 11 * y) & 0xff, (53 * y + 5 * x) & 0xff, (7 * x * y + 90) & 0xff);
  }

  // The widget in logical pixels: the sunken two-ring border around the buffer as it is now.
  QImage Logical() const {
    const QPalette& colors = widget_->palette();
    const int w = widget_->width();
    const int h = widget_->height();
    QImage image(w, h, QImage::Format_RGB32);
    const struct {
      QPalette::ColorRole top_left, bottom_right;
    } rings[] = {{QPalette::Dark, QPalette::Light}, {QPalette::Shadow, QPalette::Midlight}};
    for (int i = 0; i < 2; ++i) {
      const QRgb tl = colors.color(rings[i].top_left).rgb();
      const QRgb br = colors.color(rings[i].bottom_right).rgb();
      for (int x = i; x < w - i; ++x) {
        image.setPixel(x, i, x < w - 1 - i ? tl : br);
        image.setPixel(x, h - 1 - i, br);
      }
      for (int y = i; y < h - i; ++y) {
        image.setPixel(i, y, y < h - 1 - i ? tl : br);
        image.setPixel(w - 1 - i, y, br);
      }
    }
    for (int y = 0; y < picture_.Buffer().Height(); ++y)
      for (int x = 0; x < picture_.Buffer().Width(); ++x)
        image.setPixel(x + 2, y + 2, ToQRgb(picture_.Buffer().At(x, y)));
    return image;
  }

  // What the window's backing store holds at the widget's place, in device pixels. (A screen
  // grab on this platform stops at the window's logical size.)
  QImage OnScreen() const {
    QPaintDevice* store = main_.Window()->backingStore()->paintDevice();
    if (store->devType() != QInternal::Image) return {};
    return static_cast<QImage*>(store)->copy(InWindow()).convertToFormat(QImage::Format_RGB32);
  }

  // Says where the first wrong device pixel is, rather than dumping two images.
  static ::testing::AssertionResult SamePixels(const QImage& shown, const QImage& expected) {
    if (shown.size() != expected.size())
      return ::testing::AssertionFailure() << "size " << shown.width() << "x" << shown.height();
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixel(x, y) != expected.pixel(x, y))
          return ::testing::AssertionFailure()
                 << "device pixel " << x << "," << y << " is " << std::hex << shown.pixel(x, y)
                 << ", expected " << expected.pixel(x, y);
    return ::testing::AssertionSuccess();
  }

  // The device pixels whose centres lie inside the widget; its origin in the window need not fall
  // on a device pixel.
  QRect InWindow() const {
    const QRect logical(widget_->mapTo(main_.Window(), QPoint(0, 0)), widget_->size());
    return QRect(logical.topLeft() * Factor(),
                 (logical.bottomRight() + QPoint(1, 1)) * Factor() - QPoint(1, 1));
  }

  QImage Expected(QSize device) const {
    return ScaledNearest(Logical(), device).convertToFormat(QImage::Format_RGB32);
  }

  QtRuntime runtime_;
  std::unique_ptr<Form> form_ = runtime_.CreateForm(testing::MainLayout(), nullptr);
  QtForm& main_ = testing::AsQt(*form_);
  QtPictureBox& picture_ = main_.GetPicture("Picture1");
  QWidget* widget_ = picture_.Widget();
};

TEST_F(PlayfieldScale, EveryDevicePixelOfTheWidgetShowsBorderOrBufferByNearestNeighbour) {
  EXPECT_TRUE(SamePixels(widget_->grab().toImage().convertToFormat(QImage::Format_RGB32),
                         Expected(widget_->size() * Factor())))
      << "a grab at " << Factor();
  EXPECT_TRUE(SamePixels(OnScreen(), Expected(InWindow().size()))) << "the window at " << Factor();
}

// Small changes at every offset within a few cells, at the edges and in the middle: each frame
// must bring every device pixel that shows a changed pixel to the screen, with no seam of old
// pixels beside it, whatever the rounding at this factor.
TEST_F(PlayfieldScale, AFrameLeavesNoOldPixelAtTheEdgeOfWhatChanged) {
  const int w = picture_.Buffer().Width();
  const int h = picture_.Buffer().Height();
  struct RectSpy : QObject {
    QRect painted;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted |= static_cast<QPaintEvent*>(event)->rect();
      return false;
    }
  } spy;
  widget_->installEventFilter(&spy);
  const QRect in_window = InWindow();
  const NearestScale scale(widget_->size(), in_window.size());
  // From the widget's logical origin to its first device pixel.
  const QPointF offset = QPointF(in_window.topLeft()) -
                         QPointF(widget_->mapTo(main_.Window(), QPoint(0, 0))) * Factor();
  const bool fractional = Factor() != std::floor(Factor());
  int round = 0;
  for (int top : {0, 1, 2, 3, 4, 5, 6, 7, 77, h - 2})
    for (int left : {0, 1, 2, 3, 4, 5, 6, 7, 40, w - 2}) {
      const int right = std::min(left + 1 + round % 3, w - 1);
      const int bottom = std::min(top + round % 2, h - 1);
      picture_.Box(left, top, right, bottom, RGB(255 - round, round, 255));
      ++round;
      spy.painted = QRect();
      picture_.Refresh();
      // The repainted area reaches a device pixel beyond what changed at a fractional factor, in
      // case the window system rounds the area's edges inwards.
      const QRect changed =
          scale.DeviceRect(QRect(QPoint(left + 2, top + 2), QPoint(right + 2, bottom + 2)));
      const int margin = fractional ? 1 : 0;
      const QRectF painted(QPointF(spy.painted.topLeft()) * Factor() - offset,
                           QSizeF(spy.painted.size()) * Factor());
      EXPECT_TRUE(painted.contains(QRectF(changed.adjusted(-margin, -margin, margin, margin))
                                       .intersected(QRectF(QPointF(0, 0), in_window.size()))))
          << "repainted " << painted.left() << "," << painted.top() << " to " << painted.right()
          << "," << painted.bottom() << " for device pixels " << changed.left() << ","
          << changed.top() << " to " << changed.right() << "," << changed.bottom();
      ASSERT_TRUE(SamePixels(OnScreen(), Expected(InWindow().size())))
          << "after a box " << left << "," << top << " to " << right << "," << bottom << " at "
          << Factor();
    }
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
