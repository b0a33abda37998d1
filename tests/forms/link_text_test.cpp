// SPDX-License-Identifier: GPL-3.0-or-later
// The mail link as both run times hand it on: without the blanks the address may not hold.
#include "forms/link_text.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkText, DropsTheBlanksAfterTheSchemeAndAroundTheLink) {
  const struct {
    const char* link;
    const char* text;
  } cases[] = {
      {"mailto: someone@example.org", "mailto:someone@example.org"},
      {"mailto:someone@example.org", "mailto:someone@example.org"},
      {" mailto: \t someone@example.org \n", "mailto:someone@example.org"},
      {"https://example.org/a b", "https://example.org/a b"},  // only right after the colon
      {"no scheme here", "no scheme here"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(forms::LinkText(c.link), c.text) << c.link;
}

}  // namespace
