// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the game in a browser page: the game window, loaded before it first shows. main()
// returns at once and the page goes on calling in; the run time and the window live as long as
// the page, so they are never destroyed.
#include "forms/web/web_runtime.h"
#include "ui/frm_main.h"

int main() {
  auto* runtime = new forms::web::WebRuntime;
  auto* frm_main = new ui::FrmMain(*runtime);
  frm_main->Load();
  frm_main->Show();
  return 0;
}
