// SPDX-License-Identifier: GPL-3.0-or-later
// The forms run time without a display, for tests and benchmarks. Time is a number the test
// moves on; timers fire when it passes their due time, random numbers can be scripted, message
// boxes are answered from a queue, and every pixel, caption and call can be read back.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "forms/clock_random.h"
#include "forms/controls.h"
#include "forms/forms.h"

namespace forms::headless {

class HeadlessRuntime;

// Thrown when a test left something unscripted (an unanswered box, a modal form never hidden).
class ScriptError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class HeadlessTimer final : public Timer {
 public:
  HeadlessTimer(HeadlessRuntime& runtime, int interval_ms);
  ~HeadlessTimer() override;

  void SetEnabled(bool enabled) override;
  bool Enabled() const override { return enabled_; }
  void SetInterval(int milliseconds) override { interval_ = milliseconds; }
  int Interval() const override { return interval_; }

  // Raises the timer event now if the timer is enabled, as if it had come due.
  void Fire();
  std::int64_t Due() const { return due_; }
  // Enabled, but resting: it came due while no window was on screen.
  bool Held() const { return held_; }

 private:
  friend class HeadlessRuntime;
  HeadlessRuntime& runtime_;
  bool enabled_ = false;
  bool held_ = false;
  int interval_;
  std::int64_t due_ = 0;
};

// Once the program has ended, no click of a control reaches the game.
class HeadlessLabel final : public Label {
 public:
  explicit HeadlessLabel(const LabelLayout& layout, const HeadlessRuntime* runtime = nullptr)
      : runtime_(runtime), layout_(layout), caption_(layout.caption) {}
  void SetCaption(std::string caption) override { caption_ = std::move(caption); }
  const std::string& Caption() const override { return caption_; }
  const LabelLayout& Layout() const { return layout_; }
  void Click();

 private:
  const HeadlessRuntime* runtime_;
  LabelLayout layout_;
  std::string caption_;
};

class HeadlessMenuEntry final : public MenuEntry {
 public:
  explicit HeadlessMenuEntry(const MenuEntryLayout& layout,
                             const HeadlessRuntime* runtime = nullptr)
      : runtime_(runtime), layout_(layout) {}
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool Enabled() const override { return enabled_; }
  void SetChecked(bool checked) override { checked_ = checked; }
  bool Checked() const override { return checked_; }
  const MenuEntryLayout& Layout() const { return layout_; }
  // A disabled entry ignores its click, like a greyed menu entry.
  void Click();

 private:
  const HeadlessRuntime* runtime_;
  MenuEntryLayout layout_;
  bool enabled_ = true;
  bool checked_ = false;
};

class HeadlessButton final : public Button {
 public:
  explicit HeadlessButton(const ButtonLayout& layout, const HeadlessRuntime* runtime = nullptr)
      : runtime_(runtime), layout_(layout) {}
  const ButtonLayout& Layout() const { return layout_; }
  void Click();

 private:
  const HeadlessRuntime* runtime_;
  ButtonLayout layout_;
};

class HeadlessPictureBox final : public PictureBox {
 public:
  HeadlessPictureBox(HeadlessRuntime& runtime, const PictureLayout& layout);
  void Refresh() override;

  int RefreshCount() const { return refresh_count_; }
  // Called with the buffer at every Refresh, to see what the screen showed at that moment.
  void OnRefresh(std::function<void(const Pixels&)> handler) { on_refresh_ = std::move(handler); }

 protected:
  void Changed() override {}
  void Resized() override {}

 private:
  HeadlessRuntime& runtime_;
  std::string name_;
  int refresh_count_ = 0;
  std::function<void(const Pixels&)> on_refresh_;
};

class HeadlessForm final : public Form {
 public:
  HeadlessForm(HeadlessRuntime& runtime, const FormLayout& layout, Form* owner);
  ~HeadlessForm() override;

  HeadlessLabel& GetLabel(std::string_view name) override;
  HeadlessPictureBox& GetPicture(std::string_view name) override;
  HeadlessMenuEntry& GetMenuEntry(std::string_view name) override;
  HeadlessButton& GetButton(std::string_view name) override;

  void Show() override;
  void ShowModal() override;
  void Hide() override;
  bool Visible() const override { return visible_; }
  // Closing the first form ends the program.
  void Close() override;

  // What the window manager's close box sends. For the first form it ends the program in any
  // state, also from inside a message box, a modal dialog or a timer handler: an open box or
  // dialog is left without an answer, and a handler that is running (a row flash) runs to its
  // end first. The game's only other form has no close box, so other forms ignore it.
  void RequestClose();

  const FormLayout& Layout() const { return layout_; }
  Form* Owner() const { return owner_; }
  bool Closed() const { return closed_; }
  // A key press delivered to the form; ignored while another form's modal box or dialog is open,
  // and once the program has ended.
  void PressKey(int key_code, int shift = 0);
  // The menu shortcut ("Ctrl+N"): clicks the entry that has it, if enabled. False if none has it.
  bool PressShortcut(std::string_view shortcut);

 private:
  HeadlessRuntime& runtime_;
  FormLayout layout_;
  Form* owner_;
  bool visible_ = false;
  bool closed_ = false;
  Controls<HeadlessLabel> labels_;
  Controls<HeadlessPictureBox> pictures_;
  Controls<HeadlessMenuEntry> menu_entries_;
  Controls<HeadlessButton> buttons_;
};

// Scripted numbers first, in order; after them a clock-seeded generator on the runtime's clock.
class HeadlessRandom final : public Random {
 public:
  explicit HeadlessRandom(HeadlessRuntime& runtime);
  void Randomize() override;
  float Rnd() override;

  void Script(std::initializer_list<float> numbers) { script_.insert(script_.end(), numbers); }
  void Script(float number) { script_.push_back(number); }
  size_t ScriptLeft() const { return script_.size(); }
  int RandomizeCount() const { return randomize_count_; }
  int RndCount() const { return rnd_count_; }

 private:
  std::deque<float> script_;
  ClockSeededRandom fallback_;
  int randomize_count_ = 0;
  int rnd_count_ = 0;
};

class HeadlessRuntime final : public Runtime {
 public:
  HeadlessRuntime();
  ~HeadlessRuntime() override;

  std::unique_ptr<Form> CreateForm(const FormLayout& layout, Form* owner) override;
  std::unique_ptr<Timer> CreateTimer(int interval_ms) override;
  HeadlessRandom& Rng() override { return random_; }
  Answer AskYesNo(Form& owner, const std::string& prompt, const std::string& title) override;
  void Sleep(int milliseconds) override;
  void OpenLink(const std::string& link) override;

  // --- What a test drives ---

  // The background colour every picture box starts with (the desktop's button face).
  static constexpr ColorRef kButtonFace = RGB(240, 240, 240);

  std::int64_t NowMs() const { return now_ms_; }
  // Moves time on by the given milliseconds, firing every timer that comes due on the way, in
  // order of due time. Handlers may enable, disable and re-time timers as they run. Does nothing
  // once the program has ended.
  void AdvanceMs(std::int64_t milliseconds);
  // Fires the timer that is due next, moving time to its due time. False when none is enabled,
  // and always once the program has ended.
  bool FireNextTimer();
  // The window manager unmapped or minimised every window of the program (false), or showed one
  // again (true). Timers that rest while hidden hold their events meanwhile. On screen at start.
  void SetWindowsOnScreen(bool on_screen);
  bool WindowsOnScreen() const { return windows_on_screen_; }

  // True once the first form has been closed or asked to close: the program has ended, and no
  // timer, key or click reaches the game any more.
  bool Ended() const { return ended_; }

  // Answers for the message boxes to come, in order. A box with no answer left is a ScriptError.
  void QueueAnswer(Answer answer) { answers_.push_back(answer); }
  size_t AnswersLeft() const { return answers_.size(); }
  // Runs inside each message box, before the queued answer is taken.
  void OnBox(std::function<void()> script) { on_box_ = std::move(script); }
  // Runs inside ShowModal, while the form is shown; it must hide the form (e.g. click OK).
  void OnModal(std::function<void(HeadlessForm&)> script) { on_modal_ = std::move(script); }
  bool ModalOpen() const { return modal_depth_ > 0; }

  struct Box {
    std::string prompt;
    std::string title;
  };
  const std::vector<Box>& Boxes() const { return boxes_; }
  const std::vector<std::string>& Links() const { return links_; }
  // Sleeps, refreshes, boxes, modal shows and hides, links, in the order they happened.
  const std::vector<std::string>& Log() const { return log_; }
  void ClearLog() { log_.clear(); }

  HeadlessForm& FormNamed(std::string_view name);
  const std::vector<HeadlessTimer*>& Timers() const { return timers_; }

 private:
  friend class HeadlessTimer;
  friend class HeadlessForm;
  friend class HeadlessPictureBox;

  void Record(std::string entry) { log_.push_back(std::move(entry)); }
  void End();
  // Leaves a box or dialog without its answer once the program has ended.
  void ThrowIfEnded() const;
  HeadlessTimer* NextDue() const;
  // Holds every resting timer that is due while no window is on screen.
  void HoldResting(std::int64_t until);

  std::int64_t now_ms_ = 0;
  bool windows_on_screen_ = true;
  HeadlessRandom random_;
  std::deque<Answer> answers_;
  std::function<void(HeadlessForm&)> on_modal_;
  std::function<void()> on_box_;
  int modal_depth_ = 0;
  bool ended_ = false;
  std::vector<Box> boxes_;
  std::vector<std::string> links_;
  std::vector<std::string> log_;
  std::vector<HeadlessTimer*> timers_;
  std::vector<HeadlessForm*> forms_;
};

}  // namespace forms::headless
