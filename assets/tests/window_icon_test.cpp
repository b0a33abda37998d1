// SPDX-License-Identifier: GPL-3.0-or-later
// The window icon and the Info logo as the game's forms load them: every size the desktop may ask
// for, pixel for pixel the pictures compiled in, read without loading any image format plugin.
#include <fstream>
#include <string>

#include <QIcon>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include "forms/qt/image_widget.h"
#include "forms/qt/qt_form.h"

namespace {

forms::FormLayout IconLayout() {
  forms::FormLayout layout;
  layout.name = "frmIcon";
  layout.caption = "Icon";
  layout.client_width = 100;
  layout.client_height = 100;
  layout.icon = "quenda-stapelo";
  forms::ImageLayout logo;
  logo.name = "imgLogo";
  logo.place = {0, 0, 79, 79};
  logo.resource = "logo.png";
  layout.images = {logo};
  return layout;
}

// Read the same way as the forms do, so that no test here loads the plugins for the other.
QImage Reference(int size) {
  return forms::qt::ReadPng(QStringLiteral(":/assets/icons/quenda-stapelo-%1.png").arg(size))
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool ImagePluginMapped() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/imageformats/") != std::string::npos) return true;
  return false;
}

TEST(WindowIcon, GivesEverySizeAsDrawnAndScalesOthersDownFromTheNextLarger) {
  forms::qt::QtForm form(IconLayout(), nullptr);
  const QIcon icon = form.Window()->windowIcon();
  ASSERT_FALSE(icon.isNull());
  const QList<QSize> sizes = {{16, 16}, {24, 24},   {32, 32},  {48, 48},
                              {64, 64}, {128, 128}, {256, 256}};
  EXPECT_EQ(icon.availableSizes(), sizes);
  for (const QSize& size : sizes) {
    const QImage got =
        icon.pixmap(size, 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage drawn = Reference(size.width());
    ASSERT_EQ(drawn.size(), size);
    EXPECT_EQ(got, drawn) << size.width();
  }
  // Between sizes the next larger picture is scaled down; past the largest none is scaled up.
  const struct {
    QSize asked, given;
  } cases[] = {
      {{20, 20}, {20, 20}}, {{8, 8}, {8, 8}}, {{512, 512}, {256, 256}}, {{40, 20}, {20, 20}}};
  for (const auto& c : cases) {
    EXPECT_EQ(icon.actualSize(c.asked), c.given) << c.asked.width() << "x" << c.asked.height();
    EXPECT_EQ(icon.pixmap(c.asked, 1.0).size(), c.given) << c.asked.width();
  }
  // A form whose icon files are missing has none, rather than an empty one the desktop would show.
  forms::FormLayout missing = IconLayout();
  missing.icon = "no-such-icon";
  forms::qt::QtForm bare(missing, nullptr);
  EXPECT_TRUE(bare.Window()->windowIcon().availableSizes().isEmpty());
}

TEST(WindowIcon, LogoAndIconAreReadWithoutAnyImageFormatPlugin) {
  forms::qt::QtForm form(IconLayout(), nullptr);
  for (const QSize& size : form.Window()->windowIcon().availableSizes())
    ASSERT_FALSE(form.Window()->windowIcon().pixmap(size, 1.0).isNull());
  auto* logo = form.Window()->findChild<forms::qt::ImageWidget*>("imgLogo");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->Image().size(), QSize(79, 79));
  EXPECT_FALSE(ImagePluginMapped());
}

}  // namespace
