// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <cmath>
#include <cstdlib>

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>

#include "forms/form_layout.h"
#include "ui/layouts.h"
#include "ui/version.h"

namespace app {
namespace {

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

constexpr char kScreenScalesVariable[] = "QT_SCREEN_SCALE_FACTORS";

// A factor from 1 to 4 in plain decimal ("2", "1.5"); anything else is refused.
std::optional<double> ZoomFactor(const QString& text) {
  bool ok = false;
  const double factor = text.trimmed().toDouble(&ok);
  if (!ok || !(factor >= kMinZoom && factor <= kMaxZoom)) return std::nullopt;
  return factor;
}

// A scale factor as Qt reads it from the environment; nullopt when it is no finite number of at
// least the smallest factor taken.
std::optional<double> ScaleFactor(const QByteArray& text) {
  bool ok = false;
  const double factor = text.toDouble(&ok);
  if (!ok || !std::isfinite(factor) || factor < kMinScaleFactor) return std::nullopt;
  return factor;
}

// The factors the environment sets: QT_SCALE_FACTOR (1 when unset or empty) times the largest of
// QT_SCREEN_SCALE_FACTORS, a list such as "2" or "DP-1=1.5;HDMI-1=2". Writes the line that
// refuses a value that is not a factor and returns nullopt.
std::optional<double> EnvironmentScale(const QString& program) {
  auto refuse = [&program](const char* variable, const QByteArray& value) {
    Print(stderr, program + QStringLiteral(": %1 takes a number from %2 up, not '%3'\n")
                                .arg(QString::fromLatin1(variable))
                                .arg(kMinScaleFactor)
                                .arg(QString::fromLocal8Bit(value)));
    return std::optional<double>();
  };
  double scale = 1.0;
  if (const QByteArray value = qgetenv(kScaleVariable); !value.isEmpty()) {
    const std::optional<double> factor = ScaleFactor(value);
    if (!factor) return refuse(kScaleVariable, value);
    scale = *factor;
  }
  double largest_screen = 1.0;
  for (const QByteArray& entry : qgetenv(kScreenScalesVariable).split(';')) {
    if (entry.isEmpty()) continue;
    const QByteArray value = entry.mid(entry.lastIndexOf('=') + 1);
    const std::optional<double> factor = ScaleFactor(value);
    if (!factor) return refuse(kScreenScalesVariable, value);
    largest_screen = std::max(largest_screen, *factor);
  }
  return scale * largest_screen;
}

// Whether the game window at this factor fits on the largest screen.
bool FitsTheLargestScreen(double factor) {
  const forms::FormLayout layout = ui::FrmMainLayout();
  return factor * layout.client_width <= kLargestScreenWidth &&
         factor * layout.client_height <= kLargestScreenHeight;
}

// The parser with the game's options and Qt's, which it knows so that they pass untouched.
struct Options {
  QCommandLineParser parser;
  QCommandLineOption help;
  QCommandLineOption version;
  QCommandLineOption zoom;

  Options()
      : help(parser.addHelpOption()),
        version(parser.addVersionOption()),
        zoom(QStringLiteral("zoom"),
             QStringLiteral("Shows the game FACTOR times larger, from 1 to 4 (2 is a large "
                            "window), on top of the desktop's own scale. Nothing is kept for the "
                            "next run."),
             QStringLiteral("FACTOR")) {
    parser.setApplicationDescription(
        QStringLiteral("A small falling-block puzzle game: stack the pieces, clear full rows.\n"
                       "Qt's own options (-platform, -style, -display, ...) work as usual."));
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(zoom);
    for (const QtOption& qt_option : kQtOptions) {
      QCommandLineOption option(QString::fromLatin1(qt_option.name));
      if (qt_option.value != nullptr) option.setValueName(QString::fromLatin1(qt_option.value));
      option.setFlags(QCommandLineOption::HiddenFromHelp);
      parser.addOption(option);
    }
  }
};

// The parser names the program after argv[0]; the usage line names the installed command.
QString Program() {
  return QString::fromLatin1(ui::kExecutable);
}

QString Usage() {
  return QStringLiteral("Usage: %1 [options]\n").arg(Program());
}

// The line and the usage for arguments that are no options of ours or Qt's; false if there are
// none.
bool RefuseArguments(QCommandLineParser& parser) {
  if (!parser.parse(QCoreApplication::arguments())) {
    Print(stderr, Program() + QStringLiteral(": ") + parser.errorText() + QLatin1Char('\n'));
    Print(stderr, Usage());
    Print(stderr, QStringLiteral("Try '%1 --help' for more.\n").arg(Program()));
    return true;
  }
  if (!parser.positionalArguments().isEmpty()) {
    Print(stderr, Program() + QStringLiteral(": unexpected argument '") +
                      parser.positionalArguments().first() + QStringLiteral("'\n"));
    Print(stderr, Usage());
    return true;
  }
  return false;
}

// --help, with the usage line first; --help-all adds Qt's own options.
QString HelpText(const QCommandLineParser& parser, bool help_all) {
  QString text = parser.helpText();
  text.replace(0, text.indexOf(QLatin1Char('\n')) + 1, Usage());
  if (help_all) {
    text += QStringLiteral("\nQt's own options:\n");
    for (const QtOption& qt_option : kQtOptions) {
      text += QStringLiteral("  -") + QString::fromLatin1(qt_option.name);
      if (qt_option.value != nullptr)
        text += QStringLiteral(" <") + QString::fromLatin1(qt_option.value) + QLatin1Char('>');
      text += QLatin1Char('\n');
    }
  }
  return text;
}

// --zoom's factor, 1 without it. Given more than once, every value is checked and the last one
// counts: a factor out of range is a mistake wherever it stands. Writes the line that refuses a
// value and returns nullopt.
std::optional<double> ReadZoom(const Options& options) {
  double zoom = 1.0;
  for (const QString& value : options.parser.values(options.zoom)) {
    const std::optional<double> factor = ZoomFactor(value);
    if (!factor) {
      Print(stderr, Program() +
                        QStringLiteral(": --zoom takes a factor from 1 to 4, such as 2 or "
                                       "1.5, not '") +
                        value + QStringLiteral("'\n"));
      return std::nullopt;
    }
    zoom = *factor;
  }
  return zoom;
}

// Whether the environment's factors are factors and, with the zoom, fit the largest screen;
// writes the line that refuses them.
bool ScaleFits(double zoom) {
  const std::optional<double> environment_scale = EnvironmentScale(Program());
  if (!environment_scale) return false;
  if (!FitsTheLargestScreen(*environment_scale * zoom)) {
    Print(stderr,
          Program() +
              QStringLiteral(": a scale factor of %1 (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS and "
                             "--zoom together) makes the window larger than any screen\n")
                  .arg(*environment_scale * zoom));
    return false;
  }
  return true;
}

}  // namespace

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

std::optional<QByteArray> ZoomedScaleFactor(double zoom) {
  if (zoom == 1.0) return std::nullopt;
  // On top of a factor the user already set, as a desktop's factor would be.
  const QByteArray user = qgetenv(kScaleVariable);
  const double outer = user.isEmpty() ? 1.0 : ScaleFactor(user).value_or(1.0);
  return QByteArray::number(zoom * outer, 'g', 6);
}

CommandLine ReadCommandLine(int argc, char* argv[]) {
  // A core application only, which opens no display, for the parser's texts.
  int core_argc = argc;
  const QCoreApplication core(core_argc, argv);
  Options options;
  if (RefuseArguments(options.parser)) return {kExitUsage};
  const bool help_all = options.parser.isSet(QStringLiteral("help-all"));
  if (options.parser.isSet(options.help) || help_all) {
    Print(stdout, HelpText(options.parser, help_all));
    return {EXIT_SUCCESS};
  }
  if (options.parser.isSet(options.version)) {
    Print(stdout, QStringLiteral("%1 %2\n").arg(Program(), QString::fromLatin1(ui::kVersion)));
    return {EXIT_SUCCESS};
  }
  const std::optional<double> zoom = ReadZoom(options);
  if (!zoom || !ScaleFits(*zoom)) return {kExitUsage};
  return {std::nullopt, *zoom};
}

}  // namespace app
