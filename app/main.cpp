// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the game: reads the command line, opens the display, then the game window, loaded
// before it first shows; and ends the process once the window is gone. The life around the game
// is forms/qt/life/'s.
#include <memory>
#include <optional>

#include <QApplication>
#include <QByteArray>
#include <QString>

#include "app/command_line.h"
#include "forms/qt/life/life.h"
#include "forms/qt/qt_runtime.h"
#include "ui/frm_main.h"
#include "ui/version.h"

int main(int argc, char* argv[]) {
  // First of all: a start can hang inside a library, and a signal must end it all the same.
  forms::qt::life::Start start(ui::kExecutable);
  const app::CommandLine command_line = app::ReadCommandLine(argc, argv);
  if (command_line.exit_code) return *command_line.exit_code;
  if (const std::optional<QByteArray> scale = app::ZoomedScaleFactor(command_line.zoom))
    start.Lend(app::kScaleVariable, *scale);

  // The desktop's own factor, 1.5 on a 150 % desktop: the playfield and the logo scale by nearest
  // neighbour and stay crisp at fractional factors too.
  QApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  const std::unique_ptr<QApplication> application = start.OpenDisplay(argc, argv);

  QApplication::setApplicationName(QString::fromLatin1(ui::kExecutable));
  QApplication::setApplicationVersion(QString::fromLatin1(ui::kVersion));
  // The desktop entry's name, and on Wayland the app id the compositor matches it by.
  QApplication::setDesktopFileName(QString::fromLatin1(ui::kAppId));

  forms::qt::QtRuntime runtime;
  runtime.EndOnSignals();
  ui::FrmMain frm_main(runtime);
  frm_main.Load();
  frm_main.Show();
  start.Started();
  const int status = QApplication::exec();
  // Nothing is left to save once the loop has returned: the process ends here, with the game's
  // windows and objects as they are, not in their destructors or QApplication's, whose teardown
  // of the display connection can hang or crash under wlroots compositors.
  start.LeaveProgram(status);
}
