// SPDX-License-Identifier: GPL-3.0-or-later
// The forms run time on Qt 6 Widgets. The application creates its QApplication first; this
// header stays free of Qt so that main() needs nothing else from us.
#pragma once

#include <memory>
#include <string>

#include "forms/clock_random.h"
#include "forms/forms.h"

namespace forms::qt {

class QtRuntime final : public Runtime {
 public:
  QtRuntime();

  std::unique_ptr<Form> CreateForm(const FormLayout& layout, Form* owner) override;
  std::unique_ptr<Timer> CreateTimer(int interval_ms) override;
  Random& Rng() override { return random_; }

  Answer AskYesNo(Form& owner, const std::string& prompt, const std::string& title) override;
  void Sleep(int milliseconds) override;
  void OpenLink(const std::string& link) override;

 private:
  ClockSeededRandom random_;
};

}  // namespace forms::qt
