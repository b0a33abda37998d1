// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/web/web_runtime.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "forms/link_text.h"
#include "forms/web/page.h"
#include "forms/web/web_form.h"

namespace forms::web {

// Connects the game to the page by number. Forms, click targets and timers take numbers from one
// shared counter when they register. The page sends a number back through the exported functions
// at the end, which pass it to the current run time, and that looks up the object and calls it. A
// number no longer registered finds nothing, so a late event is dropped. Once End has run, keys,
// clicks, timer events and close requests are ignored. A timer asks the page for one event at a
// time and asks again after its handler.
WebRuntime* WebRuntime::current_ = nullptr;

namespace {

// Milliseconds become whole microseconds, rounded to nearest: 12.3456 ms gives 12346.
std::uint64_t PageClockTicks() {
  return static_cast<std::uint64_t>(std::llround(qs_clock_ms() * 1000.0));
}

}  // namespace

WebRuntime::WebRuntime() : random_(&PageClockTicks) {
  current_ = this;
}

WebRuntime::~WebRuntime() {
  // A run time constructed later may have taken over the pointer; it must then stay.
  if (current_ == this) current_ = nullptr;
}

std::unique_ptr<Form> WebRuntime::CreateForm(const FormLayout& layout, Form* owner) {
  auto form = std::make_unique<WebForm>(*this, layout, owner);
  // Only a form without an owner can become the first form, the one whose closing RequestClose
  // accepts.
  if (first_form_ == nullptr && owner == nullptr) first_form_ = form.get();
  return form;
}

std::unique_ptr<Timer> WebRuntime::CreateTimer(int interval_ms) {
  return std::make_unique<WebTimer>(*this, interval_ms);
}

Answer WebRuntime::AskYesNo(Form& owner, const std::string& prompt, const std::string& title) {
  // The page centres the box on its owner, which it knows by number.
  int owner_number = 0;
  // The map is keyed by number, so the form is searched for by address; 0 stays if it is not
  // registered, as numbers start at 1.
  for (const auto& [number, form] : forms_)
    if (form == &owner) owner_number = number;
  // ModalOpen is true for as long as the question is up.
  EnterModal();
  const int yes = qs_ask_yes_no(owner_number, prompt.c_str(), title.c_str());
  LeaveModal();
  return yes != 0 ? Answer::Yes : Answer::No;
}

void WebRuntime::Sleep(int milliseconds) {
  qs_sleep(milliseconds);
}

void WebRuntime::OpenLink(const std::string& link) {
  qs_open_link(LinkText(link).c_str());
}

void WebRuntime::KeyDown(int form, int key_code, int shift) {
  if (ended_) return;
  const auto it = forms_.find(form);
  if (it != forms_.end()) it->second->KeyDown(key_code, shift);
}

void WebRuntime::Click(int control) {
  if (ended_) return;
  const auto it = targets_.find(control);
  if (it != targets_.end()) it->second->Click();
}

void WebRuntime::TimerDue(int timer) {
  if (ended_) return;
  const auto it = timers_.find(timer);
  if (it != timers_.end()) it->second->Due();
}

void WebRuntime::RequestClose(int form) {
  if (ended_) return;
  const auto it = forms_.find(form);
  if (it != forms_.end() && it->second == first_form_) first_form_->Close();
}

void WebRuntime::End() {
  if (ended_) return;
  // Set before the timers are stopped, so that WebTimer::Start can no longer arm one.
  ended_ = true;
  for (const auto& [number, timer] : timers_) qs_timer_stop(number);
  qs_program_end();
}

int WebRuntime::Register(ClickTarget* target) {
  const int number = NewNumber();
  targets_.emplace(number, target);
  return number;
}

void WebRuntime::Unregister(int control) {
  targets_.erase(control);
}

int WebRuntime::Register(WebForm* form) {
  const int number = NewNumber();
  forms_.emplace(number, form);
  return number;
}

void WebRuntime::Unregister(WebForm* form) {
  std::erase_if(forms_, [form](const auto& entry) { return entry.second == form; });
  if (first_form_ == form) first_form_ = nullptr;
}

int WebRuntime::Register(WebTimer* timer) {
  const int number = NewNumber();
  timers_.emplace(number, timer);
  return number;
}

void WebRuntime::Unregister(WebTimer* timer) {
  timers_.erase(timer->Number());
}

// --- WebTimer ---

WebTimer::WebTimer(WebRuntime& runtime, int interval_ms)
    : runtime_(runtime), number_(runtime.Register(this)), interval_(std::max(interval_ms, 1)) {}

WebTimer::~WebTimer() {
  // The page's timer is stopped while the number is still registered.
  if (enabled_) qs_timer_stop(number_);
  runtime_.Unregister(this);
}

// Enabling inside the timer's own handler only sets the flag, since Due starts the next wait when
// the handler returns; starting here too would arm it twice.
void WebTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (!enabled) {
    qs_timer_stop(number_);
  } else if (!raising_) {
    Start();
  }
}

void WebTimer::SetInterval(int milliseconds) {
  // Read at the next Start; a wait already under way is not restarted.
  interval_ = std::max(milliseconds, 1);
}

void WebTimer::Start() {
  if (runtime_.Ended()) return;
  qs_timer_start(number_, DeliveryIntervalMs(interval_), RestsWhileHidden() ? 1 : 0);
}

// The next event is one period after this one's handler has returned, as on the desktop: a
// handler that sleeps (a row flash) does not bring a backlog of ticks with it.
void WebTimer::Due() {
  // An event already on its way when the timer was disabled ends here.
  if (!enabled_) return;
  raising_ = true;
  RaiseTimer();
  raising_ = false;
  // The handler may have disabled the timer or changed its interval; both count from here.
  if (enabled_) Start();
}

}  // namespace forms::web

// --- The page's way in ---

extern "C" {

EMSCRIPTEN_KEEPALIVE void qs_key_down(int form, int key_code, int shift) {
  if (auto* runtime = forms::web::WebRuntime::Current()) runtime->KeyDown(form, key_code, shift);
}

EMSCRIPTEN_KEEPALIVE void qs_click(int control) {
  if (auto* runtime = forms::web::WebRuntime::Current()) runtime->Click(control);
}

EMSCRIPTEN_KEEPALIVE void qs_timer(int timer) {
  if (auto* runtime = forms::web::WebRuntime::Current()) runtime->TimerDue(timer);
}

EMSCRIPTEN_KEEPALIVE void qs_request_close(int form) {
  if (auto* runtime = forms::web::WebRuntime::Current()) runtime->RequestClose(form);
}
}
