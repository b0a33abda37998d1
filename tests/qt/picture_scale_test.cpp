// SPDX-License-Identifier: GPL-3.0-or-later
// At a whole-number scale factor every buffer pixel is an exact block of device pixels. The
// factor comes from QT_SCALE_FACTOR, set for this process by ctest.
#include <gtest/gtest.h>

#include <QTest>

#include "forms/qt/color_convert.h"
#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

TEST(PictureScale, EveryBufferPixelIsAnExactBlockOfDevicePixels) {
  const int factor = qEnvironmentVariableIntValue("QT_SCALE_FACTOR");
  ASSERT_GE(factor, 2) << "run with QT_SCALE_FACTOR=2 or 3";
  QtRuntime runtime;
  auto form = runtime.CreateForm(testing::MainLayout(), nullptr);
  QtForm& main = testing::AsQt(*form);
  testing::ShowActive(main);
  QtPictureBox& picture = main.GetPicture("Picture1");
  ASSERT_DOUBLE_EQ(picture.Widget()->devicePixelRatioF(), factor);

  // Neighbours differ, so any smoothing would show as mixed colours.
  for (int y = 0; y < picture.Buffer().Height(); ++y)
    for (int x = 0; x < picture.Buffer().Width(); ++x)
      picture.Box(x, y, x, y, (x + y) % 2 == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255 - 20 * x));

  const QImage shown = picture.Widget()->grab().toImage();
  ASSERT_EQ(shown.size(), QSize(16, 12) * factor);
  const QPalette& colors = picture.Widget()->palette();
  const auto expected = [&](int x, int y) -> QRgb {
    if (x >= 2 && y >= 2 && x < 14 && y < 10) return ToQRgb(picture.Buffer().At(x - 2, y - 2));
    if (x == 0 || y == 0)
      return colors.color(x == 15 || y == 11 ? QPalette::Light : QPalette::Dark).rgb();
    if (x == 15 || y == 11) return colors.color(QPalette::Light).rgb();
    if (x == 1 || y == 1)
      return colors.color(x == 14 || y == 10 ? QPalette::Midlight : QPalette::Shadow).rgb();
    return colors.color(QPalette::Midlight).rgb();
  };
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      ASSERT_EQ(shown.pixel(x, y), expected(x / factor, y / factor))
          << "device pixel " << x << "," << y << " at factor " << factor;
}

}  // namespace
}  // namespace forms::qt
