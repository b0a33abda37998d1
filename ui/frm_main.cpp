// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frm_main.h"

#include "drawing/geometry.h"
#include "ui/layouts.h"

namespace ui {

FrmMain::FrmMain(forms::Runtime& runtime)
    : runtime_(runtime),
      form_(runtime.CreateForm(FrmMainLayout(), nullptr)),
      picture1_(form_->GetPicture("Picture1")),
      lbl_score_(form_->GetLabel("lblScore")),
      lbl_level_(form_->GetLabel("lblLevel")),
      lbl_demo_(form_->GetLabel("lblDemo")),
      mnu_break_(form_->GetMenuEntry("mnuBreak")),
      mnu_stop_(form_->GetMenuEntry("mnuStop")),
      timer1_(runtime.CreateTimer(rules::kStartIntervalMs)),
      timer2_(runtime.CreateTimer(kTimer2IntervalMs)),
      playfield_(picture1_, colors_),
      game_(*this, playfield_, runtime),
      demo_(picture1_, colors_, *timer2_, lbl_demo_, runtime.Rng()) {
  timer1_->OnTimer([this] { Timer1_Timer(); });
  timer2_->OnTimer([this] { demo_.DemoStep(); });
  // The demo's steps do not depend on the time between them, so it may rest while nobody can see
  // it; the fall timer never does, because a minimised game keeps its pace.
  timer2_->SetRestsWhileHidden(true);
  form_->OnKeyDown([this](int key_code, int shift) { game_.KeyDown(key_code, shift); });
  form_->GetMenuEntry("mnuNew").OnClick([this] { mnuNew_Click(); });
  mnu_break_.OnClick([this] { mnuBreak_Click(); });
  mnu_stop_.OnClick([this] { mnuStop_Click(); });
  form_->GetMenuEntry("mnuAbout").OnClick([this] { mnuAbout_Click(); });
  form_->GetMenuEntry("mnuQuit").OnClick([this] { mnuQuit_Click(); });
}

void FrmMain::Load() {
  picture1_.SetOuterSize(drawing::kPictureWidth, drawing::kPictureHeight);
  // The game is built with an empty board and no game running.
  colors_.Fill(picture1_.BackColor());
  StopGame();
  demo_.SetDemoMode(true);
}

// The menu entry has no other meaning than its caption says: closing the window ends the game
// and the program, in any state, without a question.
void FrmMain::mnuQuit_Click() {
  form_->Close();
}

}  // namespace ui
