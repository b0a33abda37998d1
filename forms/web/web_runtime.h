// SPDX-License-Identifier: GPL-3.0-or-later
// The forms run time in a browser page: the game's windows are parts of the page, the picture
// boxes canvases, the boxes and the Info dialog modal dialogs of the page. What the page reports
// (a key, a click, a timer) comes in through the qs_* functions that web_runtime.cpp exports.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/clock_random.h"
#include "forms/forms.h"

namespace forms::web {

// What a number the page sends can stand for: something that can be clicked.
class ClickTarget {
 public:
  virtual ~ClickTarget() = default;
  virtual void Click() = 0;
};

class WebForm;
class WebTimer;

class WebRuntime final : public Runtime {
 public:
  WebRuntime();
  ~WebRuntime() override;

  std::unique_ptr<Form> CreateForm(const FormLayout& layout, Form* owner) override;
  std::unique_ptr<Timer> CreateTimer(int interval_ms) override;
  Random& Rng() override { return random_; }
  Answer AskYesNo(Form& owner, const std::string& prompt, const std::string& title) override;
  void Sleep(int milliseconds) override;
  void OpenLink(const std::string& link) override;

  // --- what the page reports, through the exported functions ---
  void KeyDown(int form, int key_code, int shift);
  void Click(int control);
  void TimerDue(int timer);
  // The player closed the game window (Game → Quit has the same effect).
  void RequestClose(int form);

  // The one run time the page's calls reach.
  static WebRuntime* Current() { return current_; }

  // --- what the forms and controls use ---
  int Register(ClickTarget* target);
  void Unregister(int control);
  int Register(WebForm* form);
  void Unregister(WebForm* form);
  int Register(WebTimer* timer);
  void Unregister(WebTimer* timer);
  int NewNumber() { return next_number_++; }
  bool IsFirst(const WebForm& form) const { return &form == first_form_; }
  // Closing the first form ends the program: no event reaches the game after it.
  void End();
  bool Ended() const { return ended_; }
  bool ModalOpen() const { return modal_depth_ > 0; }
  void EnterModal() { ++modal_depth_; }
  void LeaveModal() { --modal_depth_; }

 private:
  static WebRuntime* current_;

  ClockSeededRandom random_;
  int next_number_ = 1;
  int modal_depth_ = 0;
  bool ended_ = false;
  WebForm* first_form_ = nullptr;
  std::map<int, ClickTarget*> targets_;
  std::map<int, WebForm*> forms_;
  std::map<int, WebTimer*> timers_;
};

class WebTimer final : public Timer {
 public:
  WebTimer(WebRuntime& runtime, int interval_ms);
  ~WebTimer() override;

  void SetEnabled(bool enabled) override;
  bool Enabled() const override { return enabled_; }
  void SetInterval(int milliseconds) override;
  int Interval() const override { return interval_; }

  // The page's clock says the next event is due.
  void Due();
  int Number() const { return number_; }

 private:
  void Start();

  WebRuntime& runtime_;
  int number_;
  int interval_;
  bool enabled_ = false;
  bool raising_ = false;
};

}  // namespace forms::web
