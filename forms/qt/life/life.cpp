// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/life/life.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <latch>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QWidget>
#include <QtGlobal>

#include "forms/qt/life/compositor_frame.h"
#include "forms/qt/life/display.h"
#include "forms/qt/life/platform_choice.h"
#include "forms/qt/life/signals.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace forms::qt::life {
namespace {

// Measured on this game: 13 descriptors at most on X11 and 18 on Wayland (3 of them the standard
// streams), one more with a session bus, so 24 free ones leave room; 2 threads beside the main one
// on X11, 3 on Wayland (the early work's thread is gone before the session bus's starts). Checked
// with room to spare, so that a start that passes does not fail later on the way.
constexpr int kSpareDescriptorsNeeded = 24;
constexpr int kThreadsNeeded = 3;
// Measured on this game under X11: from this check to its first frame the address space grows by
// about 20 MiB (the platform plugin, fonts, the backing stores, the display's own threads), and
// a limit (ulimit -v) that leaves less ends in a crash inside a library that cannot say why.
constexpr std::size_t kSpareAddressSpaceBytes = std::size_t{32} << 20;

const char* program = "";

// The one way out of the process, but for the signals' own handler: nothing is kept between
// runs, so there is never anything to save on the way.
[[noreturn]] void Leave(int status) {
  _exit(status);
}

// One line on stderr without stdio's locks or allocations: it may be written from Qt's event
// threads, or with the memory gone.
void WriteLine(std::string_view text) {
  char line[512];
  const int length = std::snprintf(line, sizeof line, "%s: %.*s\n", program,
                                   static_cast<int>(text.size()), text.data());
  if (length <= 0) return;
  const auto size = std::min(static_cast<std::size_t>(length), sizeof line - 1);
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, size);
}

// Nothing has been made yet that could be saved or leak, and a sanitizer's check at exit would
// need the very thread, descriptors or memory that are missing.
[[noreturn]] void CannotStart(std::string_view what) {
  char line[400];
  std::snprintf(line, sizeof line, "cannot %.*s", static_cast<int>(what.size()), what.data());
  WriteLine(line);
  Leave(kExitCannotStart);
}

// --- room to start ----------------------------------------------------------------------------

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

// Whether the address space can still grow by what the start takes; the reservation is given
// back at once, so it costs no memory.
bool AddressSpaceToSpare() {
  void* room = mmap(nullptr, kSpareAddressSpaceBytes, PROT_NONE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (room == MAP_FAILED) return false;
  munmap(room, kSpareAddressSpaceBytes);
  return true;
}

void CheckRoomToStart() {
  RaiseDescriptorLimit();
  if (const int free = FreeDescriptors(); free < kSpareDescriptorsNeeded) {
    struct rlimit limit = {};
    getrlimit(RLIMIT_NOFILE, &limit);
    char reason[160];
    std::snprintf(reason, sizeof reason,
                  "start: too few file descriptors: %d free of %llu allowed (ulimit -n), %d needed",
                  free, static_cast<unsigned long long>(limit.rlim_cur), kSpareDescriptorsNeeded);
    CannotStart(reason);
  }
  if (const int error = StartThreads(); error != 0) {
    char reason[160];
    std::snprintf(reason, sizeof reason, "start: no new thread: %s (ulimit -u, ulimit -v)",
                  std::strerror(error));
    CannotStart(reason);
  }
  if (!AddressSpaceToSpare()) CannotStart("start: too little memory (ulimit -v)");
}

// --- the platform and the display -------------------------------------------------------------

// The value of Qt's option -name (or --name) in the arguments, if given.
QByteArray OptionValue(const std::vector<std::string>& arguments, const char* name) {
  const std::string single = std::string("-") + name;
  const std::string dashed = "-" + single;
  for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
    if (arguments[i] == single || arguments[i] == dashed)
      return QByteArray::fromStdString(arguments[i + 1]);
  return {};
}

bool mitshm_variable_set = false;  // the game's own QT_XCB_NO_MITSHM, taken back in Started()

// Which platform Qt starts on, and with which platform options, decided here and nowhere else:
// what the user named with -platform or QT_QPA_PLATFORM is kept. A default platform goes into
// the arguments (after the program's name), a platform's option into the environment.
void ChoosePlatform(std::vector<std::string>& arguments) {
  const std::vector<std::string> added = PlatformArguments(arguments);
  arguments.insert(arguments.begin() + 1, added.begin(), added.end());
  // On X11 every frame sent through shared memory comes back as a completion event that wakes
  // Qt's reader thread and then the GUI thread: two more wake-ups per frame. A frame of the
  // playfield is a few hundred changed pixels, cheaper to send over the socket. The X connection
  // reads this as the application starts; a value the user set is kept, and ours is taken back
  // in Started(), so that a program the game starts inherits the user's environment.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) {
    qputenv("QT_XCB_NO_MITSHM", "1");
    mitshm_variable_set = true;
  }
}

QString Quoted(const QByteArray& text) {
  return QStringLiteral("\"%1\"").arg(QString::fromLocal8Bit(text));
}

// The platform Qt is told to start on, without its options: -platform as given first, then
// QT_QPA_PLATFORM; empty when neither names one.
QByteArray NamedPlatform(const std::vector<std::string>& arguments) {
  const QByteArray option_platform = OptionValue(arguments, "platform");
  return (option_platform.isEmpty() ? qgetenv("QT_QPA_PLATFORM") : option_platform).split(':')[0];
}

// Where Qt looked for a window system, in the words a user would check: the option as given
// first, then the environment.
QString WhereQtLooked(const std::vector<std::string>& arguments) {
  const QByteArray platform = NamedPlatform(arguments);
  const QByteArray option_display = OptionValue(arguments, "display");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  const QByteArray x11 = option_display.isEmpty() ? qgetenv("DISPLAY") : option_display;
  if (platform.startsWith("wayland") || (platform.isEmpty() && !wayland.isEmpty() && x11.isEmpty()))
    return QStringLiteral("the display ") +
           (wayland.isEmpty() ? QStringLiteral("(WAYLAND_DISPLAY is not set)") : Quoted(wayland));
  if (!platform.isEmpty() && !platform.startsWith("xcb"))
    return QStringLiteral("the platform ") + Quoted(platform);
  if (x11.isEmpty())
    return QStringLiteral("the display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  return QStringLiteral("the display ") + Quoted(x11);
}

// --- work done beside the display's opening ---------------------------------------------------
// Two steps on the way to the first frame need neither Qt nor the main thread: fontconfig's
// configuration (some sixty files read and parsed, about 4 ms), which Qt's font database would
// otherwise load in the middle of the window's build, and on Wayland the compositor's answer
// about frames (a connection of its own and two roundtrips). On a thread of their own they run
// while QApplication loads its platform and connects to the display, which they do not touch.

// Whether Qt will open this start on Wayland, from the platform the arguments or QT_QPA_PLATFORM
// name, else from the session: only a guess, since the answer asked on its strength is used only
// where Qt did open on Wayland, and asked then where the guess missed it.
bool LikelyOnWayland(const std::vector<std::string>& arguments) {
  if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) return false;
  const QByteArray platform = NamedPlatform(arguments);
  if (!platform.isEmpty()) return platform.startsWith("wayland");
  return qgetenv("XDG_SESSION_TYPE") != "x11";
}

struct EarlyWork {
  pthread_t thread = {};
  bool started = false;
  int (*load_font_configuration)() = nullptr;  // fontconfig's FcInit
  bool ask_compositor = false;
  bool compositor_draws_frames = false;
};

void* DoEarlyWork(void* data) {
  auto* work = static_cast<EarlyWork*>(data);
  // First, since loading libwayland-client for the question waits while Qt loads its platform.
  if (work->load_font_configuration != nullptr) work->load_font_configuration();
  if (work->ask_compositor) work->compositor_draws_frames = CompositorDrawsFrames();
  return nullptr;
}

// Without a thread (too few of them allowed), each step is done where it was waiting to be.
void StartEarlyWork(EarlyWork& work, const std::vector<std::string>& arguments) {
  // Fontconfig loads its configuration once for the process, thread-safely: Qt's font database
  // then finds it loaded. The library is Qt's (Qt Gui links it), taken from the process here,
  // since a lookup on the thread would wait while Qt loads its plugins.
  work.load_font_configuration = reinterpret_cast<int (*)()>(dlsym(RTLD_DEFAULT, "FcInit"));
  work.ask_compositor = LikelyOnWayland(arguments);
  work.started = pthread_create(&work.thread, nullptr, &DoEarlyWork, &work) == 0;
}

// The compositor's answer, if it was asked.
std::optional<bool> FinishEarlyWork(EarlyWork& work) {
  if (!work.started) return std::nullopt;
  pthread_join(work.thread, nullptr);
  work.started = false;
  if (!work.ask_compositor) return std::nullopt;
  return work.compositor_draws_frames;
}

// --- Qt's messages through the start and after it ---------------------------------------------
// Qt's platforms end the program themselves when the connection to the display server breaks:
// the X11 one prints a line and calls exit(1) from the event loop; the Wayland one prints a line
// from each of its two event threads and calls _exit(1) there. While the display opens, that is a
// start that failed; once it is open, a lost display is the end of the game's window like any
// other, with nothing left to save: one line, status 0, on both.

enum class Phase {
  Opening,   // QApplication starts: Qt's messages wait, so that a fatal one can be replaced
  Starting,  // the game's window is made: a fatal message is a start that failed
  Running,
};
std::atomic<Phase> phase{Phase::Opening};
// Held while a message of the opening is handled, and while the opening ends: a fatal message
// from one of Qt's event threads then either ends a start that failed before anything of the
// opening is printed, or comes after the opening and is a lost display, never both.
std::mutex opening_lock;
QStringList* opening_messages = nullptr;
QString* where_qt_looked = nullptr;
QtMessageHandler default_handler = nullptr;
std::atomic<bool> told_lost{false};

bool ReportsLostDisplay(const QString& message) {
  if (x11::ConnectionLost()) return true;
  // Qt 6.4's Wayland platform gives no public handle on its connection, so its own words are the
  // sign; its other fatal connection error ("experienced a fatal error") keeps Qt's status 1.
  return message.startsWith(QLatin1String("The Wayland connection broke"));
}

[[noreturn]] void LeaveForLostDisplay() {
  // Only the first thread here writes the line; any other waits for the end it brings.
  if (!told_lost.exchange(true)) {
    // The event thread that reports a broken Wayland connection must not touch stdio's locks,
    // which the GUI thread may hold; stderr is unbuffered, so write(2) loses nothing.
    WriteLine("the connection to the display was lost");
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) std::fflush(nullptr);
    Leave(kExitDisplayLost);
  }
  for (;;) pause();
}

// When Qt's message is filtered out by logging rules, the X11 platform's exit(1) still comes.
void LeaveForLostDisplayAtExit() {
  if (x11::ConnectionLost()) LeaveForLostDisplay();
}

void MessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  std::unique_lock opening(opening_lock, std::defer_lock);
  if (phase == Phase::Opening) opening.lock();
  const Phase now = phase;
  if (now == Phase::Opening) {
    // Qt's Wayland platform ends the process itself right after a lost connection, so it is the
    // end here too.
    if (type == QtFatalMsg || ReportsLostDisplay(message))
      CannotStart(
          (QStringLiteral("open a window on ") + *where_qt_looked).toLocal8Bit().constData());
    opening_messages->append(qFormatLogMessage(type, context, message));
    return;
  }
  if (opening.owns_lock()) opening.unlock();
  if (ReportsLostDisplay(message)) LeaveForLostDisplay();
  if (type == QtFatalMsg && now == Phase::Starting)
    CannotStart((QStringLiteral("start: ") + message.section(QLatin1Char('\n'), 0, 0))
                    .toLocal8Bit()
                    .constData());
  default_handler(type, context, message);
}

// Running out of memory while the game starts: Qt and the C++ library throw std::bad_alloc,
// which nothing catches on the way out of a library.
void OutOfMemory() {
  CannotStart("start: out of memory (ulimit -v)");
}
void TerminateForStart() {
  try {
    if (const std::exception_ptr current = std::current_exception())
      std::rethrow_exception(current);
  } catch (const std::bad_alloc&) {
    OutOfMemory();
  } catch (...) {
  }
  std::abort();
}
std::terminate_handler default_terminate = nullptr;

}  // namespace

void Begin(const char* program_name) {
  EndAtOnceOnSignals();
  program = program_name;
  CheckRoomToStart();
}

std::unique_ptr<QApplication> OpenDisplay(int& argc, char* argv[]) {
  // What QApplication gets; Qt keeps pointing into it for the life of the process.
  static std::vector<std::string> arguments(argv, argv + argc);
  ChoosePlatform(arguments);
  static std::vector<char*> qt_argv;
  for (std::string& argument : arguments) qt_argv.push_back(argument.data());
  qt_argv.push_back(nullptr);
  argc = static_cast<int>(arguments.size());
  static QString where;
  where = WhereQtLooked(arguments);
  where_qt_looked = &where;

  std::set_new_handler(&OutOfMemory);
  default_terminate = std::set_terminate(&TerminateForStart);
  QStringList messages;
  opening_messages = &messages;
  phase = Phase::Opening;
  default_handler = qInstallMessageHandler(&MessageHandler);
  EarlyWork early_work;
  StartEarlyWork(early_work, arguments);
  auto application = std::make_unique<QApplication>(argc, qt_argv.data());
  const std::optional<bool> compositor_draws_frames = FinishEarlyWork(early_work);
  if (QGuiApplication::screens().isEmpty())
    CannotStart((QStringLiteral("open a window on ") + where + QStringLiteral(": it has no screen"))
                    .toLocal8Bit()
                    .constData());
  x11::WatchConnection();
  std::atexit(&LeaveForLostDisplayAtExit);
  {
    // The opening's messages are out before a lost display's line can follow them.
    const std::lock_guard opening(opening_lock);
    phase = Phase::Starting;
    opening_messages = nullptr;
    for (const QString& message : messages)
      std::fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
  }
  LeaveFrameToCompositor(compositor_draws_frames);
  return application;
}

void Started() {
  RestoreFrameEnvironment();
  if (mitshm_variable_set) qunsetenv("QT_XCB_NO_MITSHM");
  phase = Phase::Running;
  std::set_new_handler(nullptr);
  std::set_terminate(default_terminate);
}

// Once the event loop has returned there is nothing left to save, so the process ends here instead
// of in QApplication's destructor: under wlroots compositors the Wayland platform's teardown waits
// for its event thread, which can sleep for ever in wl_display_read_events. A watchdog would need a
// time limit that is both short enough for a user and long enough for a loaded machine; leaving
// without the teardown needs neither.
void LeaveProgram(int status) {
  // On X11 the windows leave the screen with the connection's last requests. On Wayland the
  // compositor drops a client's surfaces the moment its connection closes, and hiding them here
  // would tear down surfaces under the platform's event thread, which still reads the socket:
  // closing the connection is the end of the windows there.
  if (!OnWayland())
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->isVisible()) widget->hide();
  x11::Flush();
  std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
  // _exit skips the sanitizer's own check at exit, so it runs here. What the game and Qt still
  // hold is reachable and no leak; memory that nothing points to any more, ours included, shows.
  __lsan_do_leak_check();
#endif
  Leave(status);
}

}  // namespace forms::qt::life
