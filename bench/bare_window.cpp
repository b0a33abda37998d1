// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline for the game window's start-up, memory and CPU figures: a Qt main window with a
// menu bar of one menu and, as its central widget, one empty widget of the game window's client
// size, and nothing else: the least a Qt program with the game's kind of window has to load and
// draw (a style, a font and its text shaping for the menu bar). With --no-menu the menu bar is
// left out as well.
//
// With --quit-after-first-frame it prints, once its first paint has finished, the milliseconds
// since main began (steady clock) and since the process started (from /proc/self/stat, which
// counts in kernel clock ticks, so 10 ms steps), and then quits.
//
// With --repaint-area it is the floor for an animation instead: every 16 ms it fills an image of
// the playfield's drawing size with a new colour and repaints just that rectangle of the window,
// one image drawn per paint. With --repaint-cells it repaints 30 scattered 5 by 5 squares of that
// area each time, as one region: what a dirty region of many small rectangles costs.
#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The game window's client area in pixels.
constexpr int kClientWidth = 234;
constexpr int kClientHeight = 176;
constexpr const char* kTitle = "Bare Qt window";
// The playfield's drawing area, where the game's demo animates, and one display frame.
constexpr QRect kPlayfield(10, 10, 106, 156);
constexpr int kFrameMs = 16;

enum class Repaint { kNone, kArea, kCells };

// Milliseconds since the kernel started this process, or a negative number if unknown.
double MsSinceProcessStart() {
  std::ifstream stat("/proc/self/stat");
  std::string line;
  if (!std::getline(stat, line)) return -1.0;
  // The command name in brackets may hold spaces; the fields after it are plain numbers.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return -1.0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  // Field 22 of the whole line is the start time; the text after the name begins at field 3.
  for (int number = 3; number <= 22 && fields >> field; ++number) {
  }
  const double start_ticks = std::stod(field);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double now_ms = static_cast<double>(now.tv_sec) * 1000.0 + now.tv_nsec / 1.0e6;
  return now_ms - start_ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

class EmptyWidget final : public QWidget {
 public:
  EmptyWidget(std::chrono::steady_clock::time_point main_began, bool quit_after_first_frame,
              Repaint repaint)
      : main_began_(main_began),
        quit_after_first_frame_(quit_after_first_frame),
        repaint_(repaint),
        picture_(kPlayfield.size(), QImage::Format_RGB32) {
    setAttribute(Qt::WA_OpaquePaintEvent, repaint != Repaint::kNone);
    picture_.fill(Qt::gray);
    if (repaint == Repaint::kNone) return;
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &EmptyWidget::Step);
    timer_.start(kFrameMs);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (repaint_ != Repaint::kNone) {
      QPainter painter(this);
      if (!kPlayfield.contains(event->rect())) painter.fillRect(rect(), Qt::lightGray);
      painter.drawImage(kPlayfield.topLeft(), picture_);
    }
    if (!quit_after_first_frame_ || painted_) return;
    painted_ = true;
    const std::chrono::duration<double, std::milli> since_main =
        std::chrono::steady_clock::now() - main_began_;
    std::printf("first frame: %.1f ms after main, %.0f ms after process start\n",
                since_main.count(), MsSinceProcessStart());
    std::fflush(stdout);
    // Quit once control is back in the event loop, so the frame is flushed to the screen.
    QTimer::singleShot(0, qApp, &QApplication::quit);
  }

 private:
  std::chrono::steady_clock::time_point main_began_;
  bool quit_after_first_frame_;
  bool painted_ = false;
  Repaint repaint_;
  QImage picture_;
  QTimer timer_;
  unsigned step_ = 0;

  // Changes the picture and repaints what changed, before the event loop sleeps again.
  void Step() {
    ++step_;
    const QColor color = QColor::fromHsv(static_cast<int>(step_ * 7 % 360), 200, 200);
    if (repaint_ == Repaint::kArea) {
      picture_.fill(color);
      repaint(kPlayfield);
      return;
    }
    QRegion cells;
    QPainter painter(&picture_);
    for (unsigned i = 0; i < 30; ++i) {
      const QRect cell(static_cast<int>((i * 37 + step_ * 5) % 100),
                       static_cast<int>((i * 53 + step_ * 5) % 150), 5, 5);
      painter.fillRect(cell, color);
      cells += cell.translated(kPlayfield.topLeft());
    }
    painter.end();
    repaint(cells);
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  const auto main_began = std::chrono::steady_clock::now();
  bool quit_after_first_frame = false;
  Repaint repaint = Repaint::kNone;
  bool menu = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument(argv[i]);
    if (argument == "--quit-after-first-frame") quit_after_first_frame = true;
    if (argument == "--repaint-area") repaint = Repaint::kArea;
    if (argument == "--repaint-cells") repaint = Repaint::kCells;
    if (argument == "--no-menu") menu = false;
  }

  QApplication app(argc, argv);
  QMainWindow window;
  auto* content = new EmptyWidget(main_began, quit_after_first_frame, repaint);
  content->setFixedSize(kClientWidth, kClientHeight);
  window.setCentralWidget(content);
  if (menu) window.menuBar()->addMenu(QStringLiteral("&Game"))->addAction(QStringLiteral("&Quit"));
  window.setWindowTitle(kTitle);
  window.show();
  return app.exec();
}
