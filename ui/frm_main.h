// SPDX-License-Identifier: GPL-3.0-or-later
// The game window: the playfield, the counters, the status label and the Game menu. It owns
// the game, the palette, the demo and the two timers, and routes every event to them.
#pragma once

#include <memory>

#include "drawing/palette.h"
#include "drawing/playfield.h"
#include "forms/forms.h"
#include "rules/game.h"
#include "rules/game_window.h"
#include "ui/demo.h"
#include "ui/frm_info.h"

namespace ui {

inline constexpr char kBreakCaption[] = "! Break !";
inline constexpr int kTimer2IntervalMs = 1;

class FrmMain final : public rules::GameWindow {
 public:
  explicit FrmMain(forms::Runtime& runtime);

  // The Load event: runs once, before the window first shows.
  void Load();
  void Show() { form_->Show(); }

  // --- what the rules report ---
  void RowsChanged(int rows) override;
  void FallIntervalChanged(int interval_ms) override;
  void LevelChanged(int level) override;

  // The event of Timer1: a fall tick, and the game over it may end in.
  void Timer1_Timer();
  void GameOver();

  // --- the game commands ---
  void StopGame();
  void SetBreak(bool on);
  void NewGame();
  void mnuNew_Click();
  void mnuBreak_Click();
  void mnuStop_Click();
  void mnuAbout_Click();
  void mnuQuit_Click();

  forms::Form& Form() { return *form_; }
  forms::Timer& Timer1() { return *timer1_; }
  forms::Timer& Timer2() { return *timer2_; }
  rules::Game& Game() { return game_; }
  ui::Demo& Demo() { return demo_; }
  const drawing::Palette& Colors() const { return colors_; }

 private:
  // Asks whether to end the running game, pausing it meanwhile; on No the game goes on.
  bool ConfirmStop(const char* title);

  forms::Runtime& runtime_;
  std::unique_ptr<forms::Form> form_;
  forms::PictureBox& picture1_;
  forms::Label& lbl_score_;
  forms::Label& lbl_level_;
  forms::Label& lbl_demo_;
  forms::MenuEntry& mnu_break_;
  forms::MenuEntry& mnu_stop_;
  std::unique_ptr<forms::Timer> timer1_;
  std::unique_ptr<forms::Timer> timer2_;
  drawing::Palette colors_;
  drawing::Playfield playfield_;
  rules::Game game_;
  ui::Demo demo_;
  std::unique_ptr<FrmInfo> frm_info_;  // created when first shown
};

}  // namespace ui
