// SPDX-License-Identifier: GPL-3.0-or-later
// The game's mail link becomes a URL the desktop accepts.
#include <gtest/gtest.h>

#include "forms/qt/link_url.h"

namespace forms::qt {
namespace {

// Each row pairs a link with the exact URL text it must become. The third row loses blanks in
// three places: before the scheme, after the colon and at the end. The https row must come through
// unchanged.
TEST(LinkUrl, DropsTheBlankAfterTheSchemeAndAroundTheLink) {
  const struct {
    const char* link;
    const char* url;
  } cases[] = {
      {"mailto: someone@example.org", "mailto:someone@example.org"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {" mailto:   someone@example.org ", "mailto:someone@example.org"},
      {"https://example.org/readme.txt", "https://example.org/readme.txt"},
  };
  for (const auto& c : cases) {
    const QUrl url = LinkUrl(c.link);
    EXPECT_TRUE(url.isValid()) << c.link;
    EXPECT_EQ(url.toString().toStdString(), c.url);
  }
  // Equal text does not show how the URL was split: the address must land in the path.
  EXPECT_EQ(LinkUrl("mailto: someone@example.org").scheme(), "mailto");
  EXPECT_EQ(LinkUrl("mailto: someone@example.org").path(), "someone@example.org");
}

}  // namespace
}  // namespace forms::qt
