// SPDX-License-Identifier: GPL-3.0-or-later
// The forms run time on Qt 6 Widgets, and the start and end of the program around it. The
// application creates its QApplication first; this header stays free of Qt so that main() needs
// nothing else from us.
#pragma once

#include <memory>
#include <string>

#include "forms/clock_random.h"
#include "forms/forms.h"

class QString;

namespace forms::qt {

// The first call in main(): from here on SIGTERM, SIGINT and SIGHUP end the process at once with
// status 0, also while a library hangs the start. While QtRuntime::EndOnSignals is in force,
// the first of them ends the game like closing its window instead.
void EndAtOnceOnSignals();

// Once the application has opened its display: losing the connection to the display server ends
// the program with status 0 and one line on stderr, the same on X11 and Wayland.
void EndQuietlyWhenTheDisplayIsLost();
// True when this message of Qt's says that the connection to the display server broke, which Qt
// follows by ending the process itself; also while the application starts.
bool ReportsLostDisplay(const QString& message);

// The last call in main(), once the event loop has returned: hides what is left on screen (on
// X11; on Wayland the closing connection takes the windows with it), sends what is buffered to the
// display server and to stdout and stderr, and ends the process with this status without waiting
// for Qt's teardown (the Wayland platform can hang in it for ever), with the leak check of a
// sanitizer build first.
[[noreturn]] void LeaveProgram(int status);

class ProgramExit;
class SignalExit;

class QtRuntime final : public Runtime {
 public:
  QtRuntime();
  ~QtRuntime() override;
  QtRuntime(const QtRuntime&) = delete;
  QtRuntime& operator=(const QtRuntime&) = delete;

  std::unique_ptr<Form> CreateForm(const FormLayout& layout, Form* owner) override;
  std::unique_ptr<Timer> CreateTimer(int interval_ms) override;
  Random& Rng() override { return random_; }

  Answer AskYesNo(Form& owner, const std::string& prompt, const std::string& title) override;
  void Sleep(int milliseconds) override;
  void OpenLink(const std::string& link) override;

  // From now on SIGTERM, SIGINT and SIGHUP end the program like closing the first form.
  void EndOnSignals();
  // True once the program's end has been asked for: the event loop is on its way out.
  bool Ending() const;

 private:
  ClockSeededRandom random_;
  std::unique_ptr<ProgramExit> exit_;
  std::unique_ptr<SignalExit> signal_exit_;
  bool has_first_form_ = false;
};

}  // namespace forms::qt
