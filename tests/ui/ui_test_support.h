// SPDX-License-Identifier: GPL-3.0-or-later
// A game window on the headless run time, loaded as at start-up.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "forms/headless/headless_runtime.h"
#include "tests/rules/game_access.h"
#include "ui/frm_main.h"
#include "ui/layouts.h"

namespace ui::testing {

using forms::headless::HeadlessForm;
using forms::headless::HeadlessRuntime;

class WindowFixture : public ::testing::Test {
 protected:
  void SetUp() override { frm.Load(); }

  HeadlessForm& Form() { return runtime.FormNamed("frmMain"); }
  const std::string& Caption(const char* label) { return Form().GetLabel(label).Caption(); }
  forms::MenuEntry& Entry(const char* name) { return Form().GetMenuEntry(name); }
  bool Timer1On() { return frm.Timer1().Enabled(); }
  bool Timer2On() { return frm.Timer2().Enabled(); }

  // The rules that hold between any two events.
  void ExpectInvariants() {
    const rules::Game& game = frm.Game();
    EXPECT_EQ(Entry("mnuStop").Enabled(), game.Running());
    EXPECT_EQ(Entry("mnuBreak").Enabled(), game.Running());
    EXPECT_EQ(Entry("mnuBreak").Checked(), game.Paused());
    EXPECT_EQ(Caption("lblDemo") == kBreakCaption, game.Paused());
    EXPECT_EQ(Timer1On(), game.Running() && !game.Paused());
    EXPECT_EQ(Timer2On(), !game.Running());
    // A screen reader is told what the playfield shows: the demo, the game, or the game on break.
    const forms::PictureBox& picture = Form().GetPicture("Picture1");
    EXPECT_EQ(picture.AccessibleName(), kPlayfieldName);
    EXPECT_EQ(picture.AccessibleDescription(), !game.Running() ? kPlayfieldShowsDemo
                                               : game.Paused() ? kPlayfieldShowsBreak
                                                               : kPlayfieldShowsGame);
  }

  HeadlessRuntime runtime;
  FrmMain frm{runtime};
  // For positions that play would take long to reach.
  rules::testing::GameAccess setup{frm.Game()};
};

}  // namespace ui::testing
