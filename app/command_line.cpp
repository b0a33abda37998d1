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

constexpr char kScaleVariable[] = "QT_SCALE_FACTOR";
constexpr char kScreenScalesVariable[] = "QT_SCREEN_SCALE_FACTORS";

// The environment's own factor, as it was before --zoom changed it.
std::optional<QByteArray> saved_scale;
bool scale_changed = false;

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

void ApplyZoom(double factor) {
  if (factor == 1.0) return;
  saved_scale = qEnvironmentVariableIsSet(kScaleVariable)
                    ? std::optional<QByteArray>(qgetenv(kScaleVariable))
                    : std::nullopt;
  // On top of a factor the user already set, as a desktop's factor would be.
  const double outer =
      saved_scale && !saved_scale->isEmpty() ? ScaleFactor(*saved_scale).value_or(1.0) : 1.0;
  qputenv(kScaleVariable, QByteArray::number(factor * outer, 'g', 6));
  scale_changed = true;
}

}  // namespace

void RestoreScaleEnvironment() {
  if (!scale_changed) return;
  if (saved_scale)
    qputenv(kScaleVariable, *saved_scale);
  else
    qunsetenv(kScaleVariable);
  scale_changed = false;
}

void Print(std::FILE* stream, const QString& text) {
  std::fputs(text.toLocal8Bit().constData(), stream);
}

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
  const QCommandLineOption zoom(
      QStringLiteral("zoom"),
      QStringLiteral("Shows the game FACTOR times larger, from 1 to 4 (2 is a large window), on "
                     "top of the desktop's own scale. Nothing is kept for the next run."),
      QStringLiteral("FACTOR"));
  parser.addOption(zoom);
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
  // Given more than once, every value is checked and the last one counts: a factor out of
  // range is a mistake wherever it stands.
  double zoom_factor = 1.0;
  for (const QString& value : parser.values(zoom)) {
    const std::optional<double> factor = ZoomFactor(value);
    if (!factor) {
      Print(stderr, program +
                        QStringLiteral(": --zoom takes a factor from 1 to 4, such as 2 or "
                                       "1.5, not '") +
                        value + QStringLiteral("'\n"));
      return kExitUsage;
    }
    zoom_factor = *factor;
  }
  const std::optional<double> environment_scale = EnvironmentScale(program);
  if (!environment_scale) return kExitUsage;
  if (!FitsTheLargestScreen(*environment_scale * zoom_factor)) {
    Print(stderr,
          program +
              QStringLiteral(": a scale factor of %1 (QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS and "
                             "--zoom together) makes the window larger than any screen\n")
                  .arg(*environment_scale * zoom_factor));
    return kExitUsage;
  }
  ApplyZoom(zoom_factor);
  return std::nullopt;
}

}  // namespace app
