// SPDX-License-Identifier: GPL-3.0-or-later
// The windows as the browser page reads them: texts that survive JSON whatever they hold, and
// each control with the number the game gave it.
#include "forms/web/layout_json.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/layouts.h"

namespace {

TEST(LayoutJson, TextsAreQuotedSoThatEveryCharacterSurvives) {
  const struct {
    std::string text;
    std::string json;
  } cases[] = {
      {"", R"("")"},
      {"! Demo-Mode !", R"("! Demo-Mode !")"},
      {R"(say "hi" \ bye)", R"("say \"hi\" \\ bye")"},
      {"Game Over !\r\n\r\nYou", R"("Game Over !\u000d\u000a\u000d\u000aYou")"},
      {std::string("a\x01\tb"), R"("a\u0001\u0009b")"},
      {"Stapelo \xC3\xA9", "\"Stapelo \xC3\xA9\""},  // UTF-8 stays as it is
  };
  for (const auto& c : cases) EXPECT_EQ(forms::web::JsonString(c.text), c.json) << c.text;
}

TEST(LayoutJson, EachControlCarriesItsNumberAndItsLayout) {
  int next = 100;
  std::string numbered;
  const std::string json = forms::web::LayoutJson(ui::FrmInfoLayout(), [&](std::string_view name) {
    numbered += std::string(name) + " ";
    return next++;
  });
  // Every label and the button, in the layout's order, and no other control.
  EXPECT_EQ(numbered, "Label1 Label2 Label3 Label4 Label5 cmdOK ");
  EXPECT_NE(json.find(R"("id":102,"name":"Label3","left":96,"top":48,"width":81,"height":17,)"),
            std::string::npos)
      << json;
  // Red sits in the lowest byte of a colour value: the link's blue is "#0000ff".
  EXPECT_NE(json.find(R"("link":true,"color":"#0000ff")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("id":105,"name":"cmdOK","left":136,"top":152,"width":81,"height":25,)"
                      R"("caption":"OK","isDefault":true})"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("font":{"family":"MS Sans Serif","points":9.75,"bold":true,)"
                      R"("underline":true})"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("centerOwner":true)"), std::string::npos);
  EXPECT_EQ(json.front(), '{');
  EXPECT_EQ(json.back(), '}');
}

}  // namespace
