// SPDX-License-Identifier: GPL-3.0-or-later
// The baseline for the game window's start-up, memory and CPU figures: a Qt window with one empty
// widget of the game window's client size and nothing else.
//
// With --quit-after-first-frame it prints, once its first paint has finished, the milliseconds
// since main began (steady clock) and since the process started (from /proc/self/stat, which
// counts in kernel clock ticks, so 10 ms steps), and then quits.
#include <QApplication>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

// The game window's client area in pixels.
constexpr int kClientWidth = 234;
constexpr int kClientHeight = 176;
constexpr const char* kTitle = "Bare Qt window";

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
  EmptyWidget(std::chrono::steady_clock::time_point main_began, bool quit_after_first_frame)
      : main_began_(main_began), quit_after_first_frame_(quit_after_first_frame) {}

 protected:
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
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
};

}  // namespace

int main(int argc, char* argv[]) {
  const auto main_began = std::chrono::steady_clock::now();
  bool quit_after_first_frame = false;
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--quit-after-first-frame") quit_after_first_frame = true;

  QApplication app(argc, argv);
  EmptyWidget window(main_began, quit_after_first_frame);
  window.setWindowTitle(kTitle);
  window.setFixedSize(kClientWidth, kClientHeight);
  window.show();
  return app.exec();
}
