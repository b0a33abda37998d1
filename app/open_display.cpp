// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/open_display.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <latch>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include "app/command_line.h"
#include "forms/qt/qt_runtime.h"
#include "ui/version.h"

namespace app {
namespace {

// Measured on this game: 13 descriptors at most on X11 and 18 on Wayland (3 of them the standard
// streams), one more with a session bus, so 24 free ones leave room; 2 threads beside the main one
// on X11, 3 on Wayland. Checked with room to spare, so that a start that passes does not fail later
// on the way.
constexpr int kSpareDescriptorsNeeded = 24;
constexpr int kThreadsNeeded = 3;

[[noreturn]] void CannotStart(const char* reason) {
  std::fprintf(stderr, "%s: cannot start: %s\n", ui::kExecutable, reason);
  // Nothing has been made yet that could be saved or leak, and a sanitizer's check at exit
  // would need the very thread or descriptors that are missing.
  _exit(kExitCannotStart);
}

void RaiseDescriptorLimit() {
  struct rlimit limit = {};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Opens as many descriptors as Qt will take and closes them again; returns how many could be
// opened. Only running out counts: a system without /dev/null says nothing about the limit.
int FreeDescriptors() {
  std::array<int, kSpareDescriptorsNeeded> fds;
  fds.fill(-1);
  int free = kSpareDescriptorsNeeded;
  for (int i = 0; i < kSpareDescriptorsNeeded; ++i) {
    fds[i] = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fds[i] < 0) {
      if (errno == EMFILE || errno == ENFILE) free = i;
      break;
    }
  }
  for (int fd : fds)
    if (fd >= 0) close(fd);
  return free;
}

// Starts as many threads as Qt will, all alive at once, each allocating as a new thread does;
// returns the error of the first that cannot start, or 0.
int StartThreads() {
  std::latch go(1);
  std::array<pthread_t, kThreadsNeeded> threads = {};
  int started = 0;
  int error = 0;
  for (pthread_t& thread : threads) {
    error = pthread_create(
        &thread, nullptr,
        [](void* latch) -> void* {
          std::free(std::malloc(64));
          static_cast<std::latch*>(latch)->wait();
          return nullptr;
        },
        &go);
    if (error != 0) break;
    ++started;
  }
  go.count_down();
  for (int i = 0; i < started; ++i) pthread_join(threads[i], nullptr);
  return error;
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

QStringList* g_start_messages = nullptr;

void StartMessageHandler(QtMsgType type, const QMessageLogContext& context,
                         const QString& message) {
  // Qt's Wayland platform ends the process itself right after this message, so it is the end.
  if (type == QtFatalMsg || forms::qt::ReportsLostDisplay(message)) {
    Print(stderr, QStringLiteral("%1: cannot open a window on the display %2\n")
                      .arg(QString::fromLatin1(ui::kExecutable), DisplayName()));
    std::_Exit(kExitCannotStart);
  }
  g_start_messages->append(qFormatLogMessage(type, context, message));
}

}  // namespace

void CheckRoomToStart() {
  RaiseDescriptorLimit();
  if (const int free = FreeDescriptors(); free < kSpareDescriptorsNeeded) {
    struct rlimit limit = {};
    getrlimit(RLIMIT_NOFILE, &limit);
    char reason[160];
    std::snprintf(reason, sizeof reason,
                  "too few file descriptors: %d free of %llu allowed (ulimit -n), %d needed", free,
                  static_cast<unsigned long long>(limit.rlim_cur), kSpareDescriptorsNeeded);
    CannotStart(reason);
  }
  if (const int error = StartThreads(); error != 0) {
    char reason[160];
    std::snprintf(reason, sizeof reason, "no new thread: %s (ulimit -u, ulimit -v)",
                  std::strerror(error));
    CannotStart(reason);
  }
}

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
