// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar's overflow arrow from the game's style: Fusion's own, pixel for pixel, in both
// writing directions, got without a single image format plugin. And a default button (Info's OK,
// a box's Yes) looks otherwise with the keyboard focus than without.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "forms/qt/lean_style.h"

namespace forms::qt {
namespace {

std::string Maps() {
  std::ifstream maps("/proc/self/maps");
  return {std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
}

TEST(LeanStyle, ArrowLoadsNoImageFormatPlugin) {
  // ctest runs every test in a process of its own; a whole run of the binary has asked Qt's own
  // styles for icons by now, which loads them all.
  if (Maps().find("/imageformats/") != std::string::npos)
    GTEST_SKIP() << "an earlier test in this process loaded the plugins";
  LeanStyle style(QStyleFactory::create(QStringLiteral("fusion")));
  const QIcon icon = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
  EXPECT_FALSE(icon.pixmap(QSize(16, 10)).isNull());
  EXPECT_EQ(Maps().find("/imageformats/"), std::string::npos);
}

TEST(LeanStyle, ArrowIsFusionsOwnPixelForPixel) {
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
  LeanStyle lean(QStyleFactory::create(QStringLiteral("fusion")));
  QStyleOption left_to_right;
  left_to_right.direction = Qt::LeftToRight;
  QStyleOption right_to_left;
  right_to_left.direction = Qt::RightToLeft;
  const std::array<const QStyleOption*, 3> options{&left_to_right, &right_to_left, nullptr};
  for (const QStyleOption* option : options) {
    const QIcon expected =
        fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, option);
    const QIcon actual = lean.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, option);
    ASSERT_EQ(actual.availableSizes(), expected.availableSizes());
    for (const QSize size :
         {QSize(8, 5), QSize(16, 10), QSize(32, 20), QSize(12, 12), QSize(24, 24), QSize(64, 40)}) {
      for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
        const QImage want = expected.pixmap(size, mode).toImage();
        EXPECT_FALSE(want.isNull());
        EXPECT_EQ(actual.pixmap(size, mode).toImage(), want)
            << size.width() << "x" << size.height() << " mode " << mode;
      }
    }
  }
  // Every other icon is the base style's.
  EXPECT_EQ(lean.standardIcon(QStyle::SP_ToolBarVerticalExtensionButton).availableSizes(),
            fusion->standardIcon(QStyle::SP_ToolBarVerticalExtensionButton).availableSizes());
}

QImage Drawn(const QStyle& style, QStyle::State state) {
  QStyleOptionButton button;
  button.rect = QRect(0, 0, 75, 23);
  button.text = QStringLiteral("OK");
  button.features = QStyleOptionButton::DefaultButton;
  button.state = QStyle::State_Enabled | QStyle::State_Active | state;
  button.palette = style.standardPalette();
  QImage image(button.rect.size(), QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  style.drawControl(QStyle::CE_PushButton, &button, &painter);
  return image;
}

TEST(LeanStyle, AFocusedDefaultButtonShowsItsFocus) {
  const LeanStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
  const QImage unfocused = Drawn(style, {});
  const QImage focused = Drawn(style, QStyle::State_HasFocus);
  EXPECT_NE(focused, unfocused);
  // The frame lies inside the bevel: the button's outline stays the style's own.
  EXPECT_EQ(focused.pixel(37, 0), unfocused.pixel(37, 0));
}

}  // namespace
}  // namespace forms::qt
