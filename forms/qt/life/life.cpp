// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/life/life.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>

#include <QByteArray>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLatin1Char>
#include <QThread>
#include <QWidget>

#include "forms/qt/life/compositor_frame.h"
#include "forms/qt/life/platform_choice.h"
#include "forms/qt/life/room_to_start.h"
#include "forms/qt/life/signals.h"
#include "forms/qt/life/x_display_probe.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace forms::qt::life {
namespace {

// The start, for the handlers that Qt and the C++ library call as plain functions with nothing
// of ours to pass (Qt's message handler, the new and terminate handlers, the exit handler). It
// is read on Qt's event threads too; set once, before any of them is installed.
std::atomic<Start*> the_start{nullptr};

// A display that takes the connection and never answers (a hung X server or compositor) would
// keep the start inside QApplication's constructor for ever, with no window and no word. The
// setup's answer takes milliseconds, a few seconds where the desktop starts Xwayland for the
// first client; this long and the start ends with its line.
constexpr unsigned kDisplayAnswerBoundS = 10;

// The one way out of the process, but for the signals' own handler: nothing is kept between
// runs, so there is never anything to save on the way.
[[noreturn]] void Leave(int status) {
  _exit(status);
}

}  // namespace

Start::Start(const char* program_name) : program_(program_name) {
  EndAtOnceOnSignals();
  NoDeathByBrokenPipe();
  the_start = this;
  if (const std::optional<std::string> missing = MissingRoomToStart()) CannotStart(*missing);
}

Start::~Start() {
  the_start = nullptr;
}

// One line on stderr without stdio's locks or allocations: it may be written from Qt's event
// threads, or with the memory gone.
void Start::WriteLine(std::string_view text) const {
  char line[512];
  const int length = std::snprintf(line, sizeof line, "%s: %.*s\n", program_,
                                   static_cast<int>(text.size()), text.data());
  if (length <= 0) return;
  const auto size = std::min(static_cast<std::size_t>(length), sizeof line - 1);
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, line, size);
}

// Nothing has been made yet that could be saved or leak, and a sanitizer's check at exit would
// need the very thread, descriptors or memory that are missing.
void Start::CannotStart(std::string_view what) const {
  char line[400];
  std::snprintf(line, sizeof line, "cannot %.*s", static_cast<int>(what.size()), what.data());
  WriteLine(line);
  Leave(kExitCannotStart);
}

void Start::Lend(const char* variable, const QByteArray& value) {
  loan_.Lend(variable, value);
}

// --- Qt's messages through the start and after it ---------------------------------------------
// Qt's platforms end the program themselves when the connection to the display server breaks:
// the X11 one prints a line and calls exit(1) from the event loop; the Wayland one prints a line
// from each of its two event threads and calls _exit(1) there. While the display opens, that is a
// start that failed; once it is open, a lost display is the end of the game's window like any
// other, with nothing left to save: one line, status 0, on both.

bool Start::ReportsLostDisplay(const QString& message) const {
  // A protocol error is not a lost display: it keeps Qt's own line and status 1.
  return connection_.Lost() || SaysWaylandConnectionBroke(message);
}

void Start::LeaveForLostDisplay() {
  // Only the first thread here writes the line; any other waits for the end it brings.
  if (!told_lost_.exchange(true)) {
    // The event thread that reports a broken Wayland connection must not touch stdio's locks,
    // which the GUI thread may hold; stderr is unbuffered, so write(2) loses nothing.
    WriteLine("the connection to the display was lost");
    if (QThread::currentThread() == QCoreApplication::instance()->thread()) std::fflush(nullptr);
    Leave(kExitDisplayLost);
  }
  for (;;) pause();
}

void Start::OnQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  Start& start = *the_start;
  std::unique_lock opening(start.opening_lock_, std::defer_lock);
  if (start.phase_ == Phase::Opening) opening.lock();
  const Phase now = start.phase_;
  if (now == Phase::Opening) {
    // Qt's Wayland platform ends the process itself right after a lost connection, so it is the
    // end here too.
    if (type == QtFatalMsg || start.ReportsLostDisplay(message))
      start.CannotStart("open a window on " + start.where_qt_looks_);
    start.opening_messages_.append(qFormatLogMessage(type, context, message));
    return;
  }
  if (opening.owns_lock()) opening.unlock();
  if (start.ReportsLostDisplay(message)) start.LeaveForLostDisplay();
  if (type == QtFatalMsg && now == Phase::Starting)
    start.CannotStart((QStringLiteral("start: ") + message.section(QLatin1Char('\n'), 0, 0))
                          .toLocal8Bit()
                          .toStdString());
  start.default_handler_(type, context, message);
}

// When Qt's message is filtered out by logging rules, the X11 platform's exit(1) still comes.
void Start::OnExit() {
  if (Start* start = the_start; start != nullptr && start->connection_.Lost())
    start->LeaveForLostDisplay();
}

void Start::OnDisplaySilent(int /*signal_number*/) {
  const Start* start = the_start;
  [[maybe_unused]] const ssize_t written =
      write(STDERR_FILENO, start->silent_line_, start->silent_length_);
  _exit(kExitCannotStart);
}

// --- memory -----------------------------------------------------------------------------------
// Running out of memory while the game starts: Qt and the C++ library throw std::bad_alloc,
// which nothing catches on the way out of a library.

void Start::OnOutOfMemory() {
  the_start.load()->CannotStart("start: out of memory (ulimit -v)");
}

void Start::OnTerminate() {
  try {
    if (const std::exception_ptr current = std::current_exception())
      std::rethrow_exception(current);
  } catch (const std::bad_alloc&) {
    OnOutOfMemory();
  } catch (...) {
  }
  std::abort();
}

// --- the display's opening --------------------------------------------------------------------

std::unique_ptr<QApplication> Start::OpenDisplay(int& argc, char* argv[]) {
  const PlatformEnvironment environment = ProcessEnvironment();
  arguments_.assign(argv, argv + argc);
  // Which platform Qt starts on is decided here and nowhere else: what the user named with
  // -platform or QT_QPA_PLATFORM is kept. A default platform goes into the arguments, after the
  // program's name.
  std::vector<std::string> added = PlatformArguments(environment, arguments_);
  // On GNOME's path XWayland comes first; an X display that took the connection and never answers
  // would hold the start until its bound, where Wayland is there to open on.
  if (added.size() == 2 && added[1] == "xcb;wayland" &&
      XDisplaySilent(environment.display, kXDisplayAnswerBoundMs))
    added[1] = "wayland";
  arguments_.insert(arguments_.begin() + 1, added.begin(), added.end());
  for (std::string& argument : arguments_) qt_argv_.push_back(argument.data());
  qt_argv_.push_back(nullptr);
  argc = static_cast<int>(arguments_.size());
  where_qt_looks_ = WhereQtLooks(environment, arguments_);
  // On X11 every frame sent through shared memory comes back as a completion event that wakes
  // Qt's reader thread and then the GUI thread: two more wake-ups per frame. A frame of the
  // playfield is a few hundred changed pixels, cheaper to send over the socket. The X connection
  // reads this as the application starts.
  loan_.LendUnlessSet("QT_XCB_NO_MITSHM", "1");

  std::set_new_handler(&OnOutOfMemory);
  default_terminate_ = std::set_terminate(&OnTerminate);
  phase_ = Phase::Opening;
  default_handler_ = qInstallMessageHandler(&OnQtMessage);
  const int length = std::snprintf(silent_line_, sizeof silent_line_,
                                   "%s: cannot open a window on %s: it does not answer\n", program_,
                                   where_qt_looks_.c_str());
  silent_length_ = std::min(static_cast<std::size_t>(std::max(length, 0)), sizeof silent_line_ - 1);
  struct sigaction silent = {};
  silent.sa_handler = &OnDisplaySilent;
  sigemptyset(&silent.sa_mask);
  silent.sa_flags = SA_RESTART;
  struct sigaction before = {};
  sigaction(SIGALRM, &silent, &before);
  alarm(kDisplayAnswerBoundS);
  auto application = std::make_unique<QApplication>(argc, qt_argv_.data());
  alarm(0);
  sigaction(SIGALRM, &before, nullptr);
  if (QGuiApplication::screens().isEmpty())
    CannotStart("open a window on " + where_qt_looks_ + ": it has no screen");
  connection_.Watch();
  std::atexit(&OnExit);
  FrameAnswer frames = FrameAnswer::NotAsked;
  {
    // Held while the compositor is asked, so that a start it fails is the one line, and the
    // opening's messages are out before a lost display's line can follow them.
    const std::lock_guard opening(opening_lock_);
    if (OnWayland()) {
      // Asked before any window is made. A compositor that answers no client (it went away, or
      // drops every connection, while the display opened) leaves Qt 6.4 with a fake screen and
      // no globals at all: the start ends there, before a window is made on a connection that
      // is gone.
      frames = AskCompositorAboutFrames();
      if (frames == FrameAnswer::NoAnswer)
        CannotStart("open a window on " + where_qt_looks_ + ": it answers no client");
    }
    phase_ = Phase::Starting;
    for (const QString& message : opening_messages_)
      std::fputs((message + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    opening_messages_.clear();
  }
  if (frames == FrameAnswer::CompositorDraws) loan_.LendUnlessSet(kDisableFrameVariable, "1");
  return application;
}

void Start::Started() {
  loan_.GiveBack();
  phase_ = Phase::Running;
  std::set_new_handler(nullptr);
  std::set_terminate(default_terminate_);
}

// --- the way out ------------------------------------------------------------------------------
// Once the event loop has returned there is nothing left to save, so the process ends here instead
// of in QApplication's destructor: under wlroots compositors the Wayland platform's teardown waits
// for its event thread, which can sleep for ever in wl_display_read_events. A watchdog would need a
// time limit that is both short enough for a user and long enough for a loaded machine; leaving
// without the teardown needs neither.

void Start::LeaveProgram(int status) {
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
