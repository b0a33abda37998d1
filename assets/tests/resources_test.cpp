// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures the game loads by resource path: a wrong path, a file missing from the resource list
// or a resource registration that the linker dropped all show up here as an image that does not
// load.
#include <QImage>
#include <QResource>
#include <QString>

#include <gtest/gtest.h>

namespace {

class WindowIconTest : public testing::TestWithParam<int> {};

TEST_P(WindowIconTest, LoadsAtItsOwnSizeWithTransparentBackground) {
  const int size_px = GetParam();
  const QString path = QStringLiteral(":/assets/icons/quenda-stapelo-%1.png").arg(size_px);
  const QImage icon(path);
  ASSERT_FALSE(icon.isNull()) << path.toStdString();
  EXPECT_EQ(icon.size(), QSize(size_px, size_px));
  ASSERT_TRUE(icon.hasAlphaChannel());
  // The stack leaves its top right corner open, so the title bar shows through there.
  EXPECT_EQ(qAlpha(icon.pixel(size_px - 1, 0)), 0);
  EXPECT_EQ(qAlpha(icon.pixel(0, size_px - 1)), 255);
}

INSTANTIATE_TEST_SUITE_P(EverySize, WindowIconTest, testing::Values(16, 24, 32, 48, 64, 128, 256));

TEST(InfoLogoTest, IsAnOpaqueTrueColourPictureOf79By79Pixels) {
  const QImage logo(QStringLiteral(":/assets/logo.png"));
  ASSERT_FALSE(logo.isNull());
  EXPECT_EQ(logo.size(), QSize(79, 79));
  EXPECT_FALSE(logo.hasAlphaChannel());
  EXPECT_GT(logo.depth(), 8);
}

// PNG gains nothing from a second compression, and a compressed resource brings the
// decompressor into every start.
TEST(ResourcesTest, AreStoredUncompressed) {
  for (const char* name :
       {"logo.png", "icons/quenda-stapelo-16.png", "icons/quenda-stapelo-256.png"}) {
    const QResource resource(QStringLiteral(":/assets/") + QLatin1String(name));
    ASSERT_TRUE(resource.isValid()) << name;
    EXPECT_EQ(resource.compressionAlgorithm(), QResource::NoCompression) << name;
  }
}

}  // namespace
