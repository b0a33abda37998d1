// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "ui/layouts.h"
#include "ui_test_support.h"

namespace ui::testing {
namespace {

using InfoDialog = WindowFixture;

// One handler serves both openings of the dialog, so the pointer outside it can show that the
// second About brings back the first form and not a new one.
TEST_F(InfoDialog, AddressOpensAMailLinkEachClickAndOkHidesTheSameDialog) {
  HeadlessForm* first = nullptr;
  runtime.OnModal([&](HeadlessForm& dialog) {
    first = first == nullptr ? &dialog : first;
    EXPECT_EQ(&dialog, first) << "About shows the same dialog again";
    EXPECT_EQ(dialog.Owner(), &Form());
    EXPECT_EQ(dialog.GetLabel("Label3").Caption(), kContactAddress);
    dialog.GetLabel("Label3").Click();
    dialog.GetLabel("Label3").Click();
    EXPECT_TRUE(dialog.Visible()) << "the dialog stays open after the link";
    dialog.GetButton("cmdOK").Click();
  });
  frm.mnuAbout_Click();
  frm.mnuAbout_Click();
  const std::string link = std::string("mailto: ") + kContactAddress;
  // Two openings with two clicks each give four entries, so a repeated click is not swallowed. The
  // expected text has a space after the colon.
  EXPECT_EQ(runtime.Links(), (std::vector<std::string>{link, link, link, link}));
  EXPECT_EQ(runtime.FormNamed("frmInfo").Layout().caption, "Info");
}

TEST_F(InfoDialog, AboutInDemoRestartsTheDemoOnAnEmptyPlayfield) {
  // Forty steps put drops on the picture; without them the empty playfield at the end would prove
  // nothing.
  for (int i = 0; i < 40; ++i) frm.Demo().DemoStep();
  runtime.OnModal([&](HeadlessForm& dialog) {
    EXPECT_EQ(Caption("lblDemo"), "");
    dialog.GetButton("cmdOK").Click();
  });
  frm.mnuAbout_Click();
  EXPECT_EQ(Caption("lblDemo"), kDemoCaption);
  forms::Pixels empty = Form().GetPicture("Picture1").Buffer();
  empty.Clear();
  // No time passes after the dialog closes, so the restarted demo has not drawn yet and the
  // picture must equal its cleared copy.
  EXPECT_EQ(Form().GetPicture("Picture1").Buffer(), empty);
}

}  // namespace
}  // namespace ui::testing
