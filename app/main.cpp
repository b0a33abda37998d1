// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the game: the Qt forms run time, then the game window, loaded before it first shows.
#include <QApplication>

#include "forms/qt/qt_runtime.h"
#include "ui/frm_main.h"

int main(int argc, char* argv[]) {
  // The desktop's own factor, 1.5 on a 150 % desktop: the playfield and the logo scale by nearest
  // neighbour and stay crisp at fractional factors too.
  QApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  QApplication app(argc, argv);
  QApplication::setApplicationName("quenda-stapelo");
  QApplication::setApplicationVersion("1.0");
  QApplication::setDesktopFileName("quenda-stapelo");

  forms::qt::QtRuntime runtime;
  ui::FrmMain frm_main(runtime);
  frm_main.Load();
  frm_main.Show();
  return QApplication::exec();
}
