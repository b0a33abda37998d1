// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/open_display.h"

#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "app/command_line.h"
#include "ui/version.h"

namespace app {
namespace {

// Where Qt looked for a window system, in the words a user would check.
QString DisplayName() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  const QByteArray x11 = qgetenv("DISPLAY");
  if (platform.startsWith("wayland") || (platform.isEmpty() && !wayland.isEmpty() && x11.isEmpty()))
    return wayland.isEmpty() ? QStringLiteral("(WAYLAND_DISPLAY is not set)")
                             : QStringLiteral("\"%1\"").arg(QString::fromLocal8Bit(wayland));
  if (x11.isEmpty()) return QStringLiteral("(neither DISPLAY nor WAYLAND_DISPLAY is set)");
  return QStringLiteral("\"%1\"").arg(QString::fromLocal8Bit(x11));
}

QStringList* g_start_messages = nullptr;

void StartMessageHandler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  if (type == QtFatalMsg) {
    Print(stderr, QStringLiteral("%1: cannot open a window on the display %2\n")
                      .arg(QString::fromLatin1(ui::kExecutable), DisplayName()));
    std::_Exit(kExitNoDisplay);
  }
  g_start_messages->append(qFormatLogMessage(type, context, message));
}

}  // namespace

std::unique_ptr<QApplication> OpenDisplay(int& argc, char* argv[]) {
  // On X11 every frame sent through shared memory comes back as a completion event that wakes
  // Qt's reader thread and then the GUI thread: two more wake-ups per frame. A frame of the
  // playfield is a few hundred changed pixels, cheaper to send over the socket. The X connection
  // reads this as the application starts; a value the user set is kept.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");

  // While QApplication starts, Qt's messages wait, so that a fatal one can be replaced.
  QStringList messages;
  g_start_messages = &messages;
  const QtMessageHandler default_handler = qInstallMessageHandler(StartMessageHandler);
  auto application = std::make_unique<QApplication>(argc, argv);
  qInstallMessageHandler(default_handler);
  g_start_messages = nullptr;
  for (const QString& message : messages) Print(stderr, message + QLatin1Char('\n'));
  return application;
}

}  // namespace app
