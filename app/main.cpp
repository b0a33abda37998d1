// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the game: reads the command line, opens the Qt forms run time, then the game window,
// loaded before it first shows; and ends the process once the window is gone.
#include <memory>
#include <optional>

#include <QApplication>
#include <QString>

#include "app/command_line.h"
#include "app/open_display.h"
#include "app/platform_choice.h"
#include "forms/qt/qt_runtime.h"
#include "ui/frm_main.h"
#include "ui/version.h"

int main(int argc, char* argv[]) {
  // First of all: a start can hang inside a library, and a signal must end it all the same.
  forms::qt::EndAtOnceOnSignals();
  app::CheckRoomToStart();
  if (const std::optional<int> exit_code = app::ReadCommandLine(argc, argv)) return *exit_code;

  // The desktop's own factor, 1.5 on a 150 % desktop: the playfield and the logo scale by nearest
  // neighbour and stay crisp at fractional factors too.
  QApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
  // On GNOME's Wayland session the game opens on XWayland, so that mutter draws its frame.
  int qt_argc = argc;
  char** qt_argv = app::ArgumentsForQt(qt_argc, argv);
  const std::unique_ptr<QApplication> application = app::OpenDisplay(qt_argc, qt_argv);
  app::RestoreScaleEnvironment();
  forms::qt::EndQuietlyWhenTheDisplayIsLost();

  QApplication::setApplicationName(QString::fromLatin1(ui::kExecutable));
  QApplication::setApplicationVersion(QString::fromLatin1(ui::kVersion));
  // The desktop entry's name, and on Wayland the app id the compositor matches it by.
  QApplication::setDesktopFileName(QString::fromLatin1(ui::kAppId));

  forms::qt::QtRuntime runtime;
  runtime.EndOnSignals();
  ui::FrmMain frm_main(runtime);
  frm_main.Load();
  frm_main.Show();
  const int status = QApplication::exec();
  // Nothing is left to save once the loop has returned: the process ends here, with the game's
  // windows and objects as they are, not in their destructors or QApplication's, whose teardown
  // of the display connection can hang or crash under wlroots compositors.
  forms::qt::LeaveProgram(status);
}
