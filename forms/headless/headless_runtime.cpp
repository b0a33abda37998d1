// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/headless/headless_runtime.h"

#include <algorithm>

namespace forms::headless {

// --- HeadlessTimer ---

HeadlessTimer::HeadlessTimer(HeadlessRuntime& runtime, int interval_ms)
    : runtime_(runtime), interval_(interval_ms) {
  // The runtime keeps a plain pointer, which the destructor takes out again, so the runtime must
  // outlive its timers.
  runtime_.timers_.push_back(this);
}

HeadlessTimer::~HeadlessTimer() {
  std::erase(runtime_.timers_, this);
}

void HeadlessTimer::SetEnabled(bool enabled) {
  // Only the step from off to on sets a due time. With a delivery interval of 50, enabling at 1000
  // gives 1050, and enabling again at 1020 leaves it at 1050.
  if (enabled && !enabled_) due_ = runtime_.now_ms_ + DeliveryIntervalMs(interval_);
  // A hold left in place would keep the timer out of NextDue after it is enabled again.
  if (!enabled) held_ = false;
  enabled_ = enabled;
}

void HeadlessTimer::Fire() {
  if (!enabled_ || runtime_.ended_) return;
  RaiseTimer();
  // The next event comes one period after this one ended (its handler may have slept).
  due_ = runtime_.now_ms_ + DeliveryIntervalMs(interval_);
}

// --- Controls ---

namespace {

// Controls built without a runtime have no program that could end, so they count as live.
bool Live(const HeadlessRuntime* runtime) {
  return runtime == nullptr || !runtime->Ended();
}

}  // namespace

void HeadlessLabel::Click() {
  if (Live(runtime_)) RaiseClick();
}

void HeadlessMenuEntry::Click() {
  if (enabled_ && Live(runtime_)) RaiseClick();
}

void HeadlessButton::Click() {
  if (Live(runtime_)) RaiseClick();
}

// --- HeadlessPictureBox ---

HeadlessPictureBox::HeadlessPictureBox(HeadlessRuntime& runtime, const PictureLayout& layout)
    : PictureBox(layout.border_width, HeadlessRuntime::kButtonFace),
      runtime_(runtime),
      name_(layout.name) {
  SetOuterSize(layout.place.width, layout.place.height);
}

void HeadlessPictureBox::Refresh() {
  ++refresh_count_;
  // Logged before the handler runs, so whatever the handler records comes after this entry.
  runtime_.Record("Refresh " + name_);
  if (on_refresh_) on_refresh_(Buffer());
}

// --- HeadlessForm ---

HeadlessForm::HeadlessForm(HeadlessRuntime& runtime, const FormLayout& layout, Form* owner)
    : runtime_(runtime), layout_(layout), owner_(owner) {
  for (const LabelLayout& label : layout.labels)
    labels_.Add(label.name, std::make_unique<HeadlessLabel>(label, &runtime));
  for (const PictureLayout& picture : layout.pictures)
    pictures_.Add(picture.name, std::make_unique<HeadlessPictureBox>(runtime, picture));
  // Entries of all menus go into one collection, so they are looked up by their own name alone.
  for (const MenuLayout& menu : layout.menus)
    for (const MenuEntryLayout& entry : menu.entries)
      menu_entries_.Add(entry.name, std::make_unique<HeadlessMenuEntry>(entry, &runtime));
  for (const ButtonLayout& button : layout.buttons)
    buttons_.Add(button.name, std::make_unique<HeadlessButton>(button, &runtime));
}

HeadlessForm::~HeadlessForm() {
  std::erase(runtime_.forms_, this);
}

HeadlessLabel& HeadlessForm::GetLabel(std::string_view name) {
  return labels_[name];
}
HeadlessPictureBox& HeadlessForm::GetPicture(std::string_view name) {
  return pictures_[name];
}
HeadlessMenuEntry& HeadlessForm::GetMenuEntry(std::string_view name) {
  return menu_entries_[name];
}
HeadlessButton& HeadlessForm::GetButton(std::string_view name) {
  return buttons_[name];
}

void HeadlessForm::Show() {
  visible_ = true;
  runtime_.Record("Show " + layout_.name);
}

// The on_modal_ script stands in for the user and runs to its end inside this call. Afterwards the
// form must be hidden, unless the program ended meanwhile, in which case ProgramEnding unwinds the
// caller.
void HeadlessForm::ShowModal() {
  runtime_.ThrowIfEnded();
  visible_ = true;
  runtime_.Record("ShowModal " + layout_.name);
  // A depth rather than a flag, since a message box may open inside a dialog and its closing must
  // not make the dialog look closed.
  ++runtime_.modal_depth_;
  if (runtime_.on_modal_) runtime_.on_modal_(*this);
  --runtime_.modal_depth_;
  if (runtime_.ended_) {
    visible_ = false;
    runtime_.ThrowIfEnded();
  }
  if (visible_) throw ScriptError("modal form " + layout_.name + " was never hidden");
}

void HeadlessForm::Hide() {
  visible_ = false;
  runtime_.Record("Hide " + layout_.name);
}

void HeadlessForm::Close() {
  visible_ = false;
  closed_ = true;
  runtime_.Record("Close " + layout_.name);
  // The form at the front is the earliest created one still alive; closing a later form leaves the
  // program running.
  if (!runtime_.forms_.empty() && runtime_.forms_.front() == this) runtime_.End();
}

void HeadlessForm::RequestClose() {
  if (runtime_.forms_.empty() || runtime_.forms_.front() != this || runtime_.ended_) return;
  runtime_.Record("RequestClose " + layout_.name);
  Close();
}

void HeadlessForm::PressKey(int key_code, int shift) {
  if (runtime_.ModalOpen() || runtime_.ended_) return;
  RaiseKeyDown(key_code, shift);
}

bool HeadlessForm::PressShortcut(std::string_view shortcut) {
  if (runtime_.ModalOpen() || runtime_.ended_) return false;
  for (auto& [name, entry] : menu_entries_) {
    if (entry->Layout().shortcut == shortcut) {
      // Click drops the event for a disabled entry, yet the shortcut still counts as found and the
      // result is true.
      entry->Click();
      return true;
    }
  }
  return false;
}

// --- HeadlessRandom ---

HeadlessRandom::HeadlessRandom(HeadlessRuntime& runtime)
    : fallback_([&runtime] { return static_cast<std::uint64_t>(runtime.NowMs()); }) {}

void HeadlessRandom::Randomize() {
  ++randomize_count_;
  fallback_.Randomize();
}

float HeadlessRandom::Rnd() {
  ++rnd_count_;
  if (script_.empty()) return fallback_.Rnd();
  const float number = script_.front();
  script_.pop_front();
  return number;
}

// --- HeadlessRuntime ---

HeadlessRuntime::HeadlessRuntime() : random_(*this) {}
HeadlessRuntime::~HeadlessRuntime() = default;

std::unique_ptr<Form> HeadlessRuntime::CreateForm(const FormLayout& layout, Form* owner) {
  auto form = std::make_unique<HeadlessForm>(*this, layout, owner);
  // The caller owns the form; this list only observes it, and the form's destructor removes its
  // entry. Creation order matters, because Close and RequestClose treat the front form as the main
  // one.
  forms_.push_back(form.get());
  return form;
}

std::unique_ptr<Timer> HeadlessRuntime::CreateTimer(int interval_ms) {
  return std::make_unique<HeadlessTimer>(*this, interval_ms);
}

Answer HeadlessRuntime::AskYesNo(Form&, const std::string& prompt, const std::string& title) {
  ThrowIfEnded();
  boxes_.push_back({prompt, title});
  Record("AskYesNo " + title);
  ++modal_depth_;
  if (on_box_) on_box_();
  // Lowered before the checks below, so neither exception leaves the box counted as open.
  --modal_depth_;
  // A box closed by the end of the program has no answer, so none is taken from the queue.
  ThrowIfEnded();
  if (answers_.empty()) throw ScriptError("unanswered message box: " + title);
  const forms::Answer answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void HeadlessRuntime::Sleep(int milliseconds) {
  Record("Sleep " + std::to_string(milliseconds));
  // Time passes without firing timers, as in a handler that blocks. A timer due at 100 when a
  // sleep moves time from 90 to 140 fires at the next advance, at 140.
  now_ms_ += milliseconds;
}

void HeadlessRuntime::OpenLink(const std::string& link) {
  links_.push_back(link);
  Record("OpenLink " + link);
}

void HeadlessRuntime::End() {
  // The first form may be closed more than once; the log still gets a single End entry.
  if (ended_) return;
  ended_ = true;
  Record("End");
}

void HeadlessRuntime::ThrowIfEnded() const {
  if (ended_) throw ProgramEnding{};
}

HeadlessTimer* HeadlessRuntime::NextDue() const {
  HeadlessTimer* next = nullptr;
  for (HeadlessTimer* timer : timers_)
    if (timer->enabled_ && !timer->held_ && (next == nullptr || timer->due_ < next->due_))
      next = timer;
  return next;
}

void HeadlessRuntime::HoldResting(std::int64_t until) {
  if (windows_on_screen_) return;
  for (HeadlessTimer* timer : timers_)
    if (timer->enabled_ && timer->RestsWhileHidden() && timer->due_ <= until) timer->held_ = true;
}

// The next timer is looked up afresh after every event, since a handler may change any of them.
// With one timer due at 100 and a delivery interval of 100, advancing from 0 by 250 fires at 100
// and 200 and stops at 250.
void HeadlessRuntime::AdvanceMs(std::int64_t milliseconds) {
  if (ended_) return;
  const std::int64_t until = now_ms_ + milliseconds;
  for (HeadlessTimer* timer = NextDue(); timer != nullptr && timer->due_ <= until && !ended_;
       timer = NextDue()) {
    // A due time already passed during a sleep must not turn the clock back.
    now_ms_ = std::max(now_ms_, timer->due_);
    HoldResting(now_ms_);
    // A timer held just now is skipped by the next NextDue, so the loop still moves forward.
    if (!timer->held_) timer->Fire();
  }
  if (ended_) return;
  // A handler that slept may have carried time past the target, and that later time stands.
  now_ms_ = std::max(now_ms_, until);
  HoldResting(now_ms_);
}

bool HeadlessRuntime::FireNextTimer() {
  if (ended_) return false;
  for (HeadlessTimer* timer = NextDue(); timer != nullptr; timer = NextDue()) {
    now_ms_ = std::max(now_ms_, timer->due_);
    HoldResting(now_ms_);
    // Resting timers do not count as fired; the search goes on to the next one that may run.
    if (timer->held_) continue;
    timer->Fire();
    return true;
  }
  return false;
}

void HeadlessRuntime::SetWindowsOnScreen(bool on_screen) {
  windows_on_screen_ = on_screen;
  if (!on_screen) return;
  // Like the screen's timers, a held timer goes on one period after the window shows.
  for (HeadlessTimer* timer : timers_) {
    if (!timer->held_) continue;
    timer->held_ = false;
    // The old due time is dropped, so events missed while hidden are not made up in a burst.
    timer->due_ = now_ms_ + DeliveryIntervalMs(timer->interval_);
  }
}

HeadlessForm& HeadlessRuntime::FormNamed(std::string_view name) {
  for (HeadlessForm* form : forms_)
    if (form->Layout().name == name) return *form;
  throw ScriptError("no form named " + std::string(name));
}

}  // namespace forms::headless
