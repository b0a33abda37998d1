// SPDX-License-Identifier: GPL-3.0-or-later
// Starting, pausing, resuming and ending games. Between two events: Stop and Break are enabled
// exactly while a game runs; Paused, the check mark of Break and "! Break !" go together; the
// fall timer runs exactly while a game runs and is not paused; the demo runs while no game does.
#include <string>

#include "forms/rounding.h"
#include "ui/frm_main.h"
#include "ui/layouts.h"

namespace ui {
namespace {

constexpr char kCrLf[] = "\r\n";

}  // namespace

void FrmMain::StopGame() {
  timer1_->SetEnabled(false);
  game_.Stop();
  mnu_stop_.SetEnabled(false);
  mnu_break_.SetEnabled(false);
}

void FrmMain::SetBreak(bool on) {
  if (on) {
    timer1_->SetEnabled(false);
    lbl_demo_.SetCaption(kBreakCaption);
    picture1_.SetAccessibleText(kPlayfieldName, kPlayfieldShowsBreak);
    game_.SetPaused(true);
    mnu_break_.SetChecked(true);
  } else {
    mnu_break_.SetChecked(false);
    game_.SetPaused(false);
    lbl_demo_.SetCaption("");
    picture1_.SetAccessibleText(kPlayfieldName, kPlayfieldShowsGame);
    timer1_->SetEnabled(true);
  }
}

// The demo goes first: it clears the playfield that the new game starts on.
void FrmMain::NewGame() {
  demo_.SetDemoMode(false);
  picture1_.SetAccessibleText(kPlayfieldName, kPlayfieldShowsGame);
  game_.Start();
  mnu_stop_.SetEnabled(true);
  mnu_break_.SetEnabled(true);
  timer1_->SetEnabled(true);
}

bool FrmMain::ConfirmStop(const char* title) {
  if (!game_.Running()) return true;
  SetBreak(true);
  if (runtime_.AskYesNo(*form_, "Stop current game ?", title) == forms::Answer::Yes) return true;
  SetBreak(false);
  return false;
}

void FrmMain::mnuNew_Click() {
  if (!ConfirmStop("New Game")) return;
  SetBreak(false);
  StopGame();
  NewGame();
}

void FrmMain::mnuStop_Click() {
  if (!ConfirmStop("Stop Game")) return;
  SetBreak(false);
  StopGame();
  demo_.SetDemoMode(true);
}

void FrmMain::mnuBreak_Click() {
  SetBreak(!game_.Paused());
}

void FrmMain::mnuAbout_Click() {
  const bool was_running = game_.Running();
  if (was_running)
    SetBreak(true);
  else
    demo_.SetDemoMode(false);
  if (!frm_info_) frm_info_ = std::make_unique<FrmInfo>(runtime_, *form_);
  frm_info_->ShowModal();
  if (was_running)
    SetBreak(false);
  else
    demo_.SetDemoMode(true);
}

void FrmMain::RowsChanged(int rows) {
  lbl_score_.SetCaption(forms::DecimalText(rows));
}

void FrmMain::FallIntervalChanged(int interval_ms) {
  timer1_->SetInterval(interval_ms);
}

void FrmMain::LevelChanged(int level) {
  lbl_level_.SetCaption(forms::DecimalText(level));
}

// The box opens once the rules' tick has returned, still inside the timer's event: a new game
// started from it begins with no tick of the old one left on the way.
void FrmMain::Timer1_Timer() {
  if (game_.FallTick() == rules::FallTickEnd::GameOver) GameOver();
}

void FrmMain::GameOver() {
  const std::string prompt = std::string("Game Over !") + kCrLf + kCrLf + "You got " +
                             forms::DecimalText(game_.Rows()) + " Points" + kCrLf +
                             "and you went right up to level " + forms::DecimalText(game_.Level()) +
                             " !" + kCrLf + kCrLf + "Would you like to play again ?";
  StopGame();
  if (runtime_.AskYesNo(*form_, prompt, "Game Over") == forms::Answer::Yes)
    NewGame();
  else
    demo_.SetDemoMode(true);
}

}  // namespace ui
