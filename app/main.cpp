// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the game: reads the command line, opens the Qt forms run time, then the game window,
// loaded before it first shows.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <QApplication>
#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>
#include <QtGlobal>

#include "forms/qt/qt_runtime.h"
#include "ui/frm_main.h"
#include "ui/layouts.h"
#include "ui/version.h"

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitNoDisplay = 1;

// Qt's own options, as its documentation lists them: QApplication takes them out of the
// arguments, so they must pass our check untouched.
struct QtOption {
  const char* name;
  const char* value;  // nullptr for a switch
};
constexpr QtOption kQtOptions[] = {
    {"platform", "name[:options]"},
    {"platformpluginpath", "path"},
    {"platformtheme", "theme"},
    {"plugin", "plugin"},
    {"qmljsdebugger", "value"},
    {"qwindowgeometry", "geometry"},
    {"qwindowicon", "icon"},
    {"qwindowtitle", "title"},
    {"reverse", nullptr},
    {"session", "session"},
    {"display", "display"},
    {"geometry", "geometry"},
    {"style", "style"},
    {"stylesheet", "file"},
    {"widgetcount", nullptr},
};

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

// Decides --help, --version and unknown options before any window system is touched, so that
// they work without a display. Returns the exit code when the program is to end here.
std::optional<int> ReadCommandLine(int argc, char* argv[]) {
  // A core application only, which opens no display, for the parser's texts.
  int core_argc = argc;
  const QCoreApplication core(core_argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      QStringLiteral("A small falling-block puzzle game: stack the pieces, clear full rows.\n"
                     "Qt's own options (-platform, -style, -display, ...) work as usual."));
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  const QCommandLineOption help = parser.addHelpOption();
  const QCommandLineOption version = parser.addVersionOption();
  for (const QtOption& qt_option : kQtOptions) {
    QCommandLineOption option(QString::fromLatin1(qt_option.name));
    if (qt_option.value != nullptr) option.setValueName(QString::fromLatin1(qt_option.value));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }

  // The parser names the program after argv[0]; the usage line names the installed command.
  const QString program = QString::fromLatin1(ui::kExecutable);
  const QString usage = QStringLiteral("Usage: %1 [options]\n").arg(program);
  if (!parser.parse(QCoreApplication::arguments())) {
    Print(stderr, program + QStringLiteral(": ") + parser.errorText() + QLatin1Char('\n'));
    Print(stderr, usage);
    Print(stderr, QStringLiteral("Try '%1 --help' for more.\n").arg(program));
    return kExitUsage;
  }
  if (!parser.positionalArguments().isEmpty()) {
    Print(stderr, program + QStringLiteral(": unexpected argument '") +
                      parser.positionalArguments().first() + QStringLiteral("'\n"));
    Print(stderr, usage);
    return kExitUsage;
  }
  const bool help_all = parser.isSet(QStringLiteral("help-all"));
  if (parser.isSet(help) || help_all) {
    QString text = parser.helpText();
    text.replace(0, text.indexOf(QLatin1Char('\n')) + 1, usage);
    if (help_all) {
      text += QStringLiteral("\nQt's own options:\n");
      for (const QtOption& qt_option : kQtOptions) {
        text += QStringLiteral("  -") + QString::fromLatin1(qt_option.name);
        if (qt_option.value != nullptr)
          text += QStringLiteral(" <") + QString::fromLatin1(qt_option.value) + QLatin1Char('>');
        text += QLatin1Char('\n');
      }
    }
    Print(stdout, text);
    return EXIT_SUCCESS;
  }
  if (parser.isSet(version)) {
    Print(stdout, QStringLiteral("%1 %2\n").arg(program, QString::fromLatin1(ui::kVersion)));
    return EXIT_SUCCESS;
  }
  return std::nullopt;
}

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

// While QApplication starts, Qt's messages wait here: if it cannot reach a window system it
// ends the program with a fatal message, which we replace by one plain line and exit code 1.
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

int main(int argc, char* argv[]) {
  if (const std::optional<int> exit_code = ReadCommandLine(argc, argv)) return *exit_code;

  // Whole device pixels on high-DPI screens: the playfield is pixel art and must not smear.
  QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  QStringList start_messages;
  g_start_messages = &start_messages;
  const QtMessageHandler default_handler = qInstallMessageHandler(StartMessageHandler);
  QApplication app(argc, argv);
  qInstallMessageHandler(default_handler);
  g_start_messages = nullptr;
  for (const QString& message : start_messages) Print(stderr, message + QLatin1Char('\n'));

  QApplication::setApplicationName(QString::fromLatin1(ui::kExecutable));
  QApplication::setApplicationVersion(QString::fromLatin1(ui::kVersion));
  // The desktop entry's name, and on Wayland the app id the compositor matches it by.
  QApplication::setDesktopFileName(QString::fromLatin1(ui::kAppId));

  forms::qt::QtRuntime runtime;
  runtime.EndOnSignals();
  ui::FrmMain frm_main(runtime);
  frm_main.Load();
  frm_main.Show();
  return QApplication::exec();
}
