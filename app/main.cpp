// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the game: the Qt forms run time, then the game window, loaded before it first shows.
#include <QApplication>

#include "forms/qt/qt_runtime.h"
#include "ui/frm_main.h"

int main(int argc, char* argv[]) {
  // Whole device pixels on high-DPI screens: the playfield is pixel art and must not smear.
  QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QApplication app(argc, argv);
  QApplication::setApplicationName("quenda-stapelo");
  QApplication::setApplicationVersion("1.0");
  QApplication::setDesktopFileName("quenda-stapelo");

  forms::qt::QtRuntime runtime;
  runtime.EndOnSignals();
  ui::FrmMain frm_main(runtime);
  frm_main.Load();
  frm_main.Show();
  return QApplication::exec();
}
