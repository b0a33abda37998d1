// SPDX-License-Identifier: GPL-3.0-or-later
// The forms run time on Qt 6 Widgets. The program's life around it (life/) opens the
// QApplication first; this header stays free of Qt.
#pragma once

#include <memory>
#include <string>

#include "forms/clock_random.h"
#include "forms/forms.h"

namespace forms::qt {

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
