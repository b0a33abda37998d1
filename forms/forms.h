// SPDX-License-Identifier: GPL-3.0-or-later
// The services the game needs from a desktop, as a handful of small interfaces.
//
// The game was designed against a classic forms run time: timers with a millisecond interval, a
// picture box with retained drawing, labels, menu entries, modal boxes that wait inside the handler
// that opened them. Writing those down here keeps the rules exact and testable without a display:
// forms/qt/ backs them with Qt widgets, forms/headless/ lets a test drive them by hand.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "forms/color.h"
#include "forms/form_layout.h"
#include "forms/pixels.h"

namespace forms {

// Key codes as the window's key handler receives them.
inline constexpr int kKeyLeft = 37;
inline constexpr int kKeyUp = 38;
inline constexpr int kKeyRight = 39;
inline constexpr int kKeyDown = 40;

// Bits of the shift state that comes with a key.
inline constexpr int kShiftMask = 1;
inline constexpr int kCtrlMask = 2;
inline constexpr int kAltMask = 4;

// A handler list of one: setting a new handler replaces the old one.
using Handler = std::function<void()>;

// Timers deliver at most one event per display frame: a step a player cannot see is wasted, and
// a thousand wake-ups a second keep the machine from sleeping.
inline constexpr int kTimerResolutionMs = 16;

// How often a timer with this interval raises its event: the interval itself, but never more
// often than once per display frame.
constexpr int DeliveryIntervalMs(int interval_ms) {
  return std::max(interval_ms, kTimerResolutionMs);
}

// Thrown out of a message box or a modal dialog once the program is ending, so that the handler
// that opened it stops without taking an answer. The run time catches it where it called into the
// game, so it never crosses an event loop. Not a std::exception, so no catch-all of errors eats it.
struct ProgramEnding {};

// Where the run time calls into the game: a handler left because the program is ending stops here.
template <typename F, typename... Args>
void CallGame(const F& handler, Args... args) {
  if (!handler) return;
  try {
    handler(args...);
  } catch (const ProgramEnding&) {
  }
}

class Timer {
 public:
  virtual ~Timer() = default;
  // While enabled, the handler runs once per interval; once disabled, nothing more comes, not even
  // an event that was already due.
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
  // Whole milliseconds, at least 1; a new interval applies from the next event. Interval() reads
  // back what was set; delivery follows DeliveryIntervalMs.
  virtual void SetInterval(int milliseconds) = 0;
  virtual int Interval() const = 0;

  // A timer that only animates what is on screen may rest while no window of the program is
  // shown: its events are held, it stays enabled, and delivery resumes one interval after a
  // window shows again. Off by default, because a game's clock must keep its pace unseen.
  void SetRestsWhileHidden(bool rests) { rests_while_hidden_ = rests; }
  bool RestsWhileHidden() const { return rests_while_hidden_; }

  void OnTimer(Handler handler) { on_timer_ = std::move(handler); }

 protected:
  void RaiseTimer() { CallGame(on_timer_); }

 private:
  Handler on_timer_;
  bool rests_while_hidden_ = false;
};

// A control that reports a click of the mouse (or of its shortcut) to one handler.
class Clickable {
 public:
  virtual ~Clickable() = default;
  void OnClick(Handler handler) { on_click_ = std::move(handler); }

 protected:
  void RaiseClick() { CallGame(on_click_); }

 private:
  Handler on_click_;
};

class Label : public Clickable {
 public:
  virtual void SetCaption(std::string caption) = 0;
  virtual const std::string& Caption() const = 0;
};

class MenuEntry : public Clickable {
 public:
  // A disabled entry is greyed and ignores both its click and its shortcut.
  virtual void SetEnabled(bool enabled) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetChecked(bool checked) = 0;
  virtual bool Checked() const = 0;
};

class Button : public Clickable {};

// A retained picture box. Everything drawn stays in its pixel buffer until cleared or drawn over;
// the screen shows the buffer at the next repaint after the running handler returns, or at once
// on Refresh. The pixel rules live in Pixels, so every implementation draws the same pixels.
class PictureBox {
 public:
  virtual ~PictureBox() = default;

  // Sets the outer size in window pixels; the drawing area is what the sunken border leaves.
  void SetOuterSize(int width, int height);
  int OuterWidth() const { return outer_width_; }
  int OuterHeight() const { return outer_height_; }

  ColorRef BackColor() const { return pixels_.BackColor(); }

  void Clear();
  // Filled, both corners included; coordinates are pixels of the drawing area.
  void Box(int x1, int y1, int x2, int y2, ColorRef color) {
    pixels_.FillBox(x1, y1, x2, y2, color);
    MarkChanged();
  }

  // Copies a small picture in, its top-left pixel at (x, y).
  template <int W, int H>
  void PaintPicture(const Block<W, H>& block, int x, int y) {
    pixels_.Paint(block, x, y);
    MarkChanged();
  }

  // Puts the buffer on screen now, while the handler still runs.
  virtual void Refresh() = 0;

  // What a screen reader says of the picture: its name, and what it shows at the moment.
  void SetAccessibleText(std::string name, std::string description) {
    accessible_name_ = std::move(name);
    accessible_description_ = std::move(description);
    AccessibleTextChanged();
  }
  const std::string& AccessibleName() const { return accessible_name_; }
  const std::string& AccessibleDescription() const { return accessible_description_; }

  const Pixels& Buffer() const { return pixels_; }

 protected:
  PictureBox(int border_width, ColorRef back_color);
  int BorderWidth() const { return border_width_; }
  // Something was drawn since the last repaint: show it at the next one. Called once until the
  // implementation reports with Painted() that the screen has caught up.
  virtual void Changed() = 0;
  void Painted() { changed_ = false; }
  // The part of the buffer drawn into since the last call, for a screen that copies only that.
  PixelRect TakeDrawn() {
    const PixelRect drawn = pixels_.Drawn();
    pixels_.ResetDrawn();
    return drawn;
  }
  // The outer size changed.
  virtual void Resized() = 0;
  virtual void AccessibleTextChanged() {}

 private:
  void MarkChanged() {
    if (changed_) return;
    changed_ = true;
    Changed();
  }

  Pixels pixels_;
  bool changed_ = false;
  int border_width_;
  int outer_width_ = 0;
  int outer_height_ = 0;
  std::string accessible_name_;
  std::string accessible_description_;
};

// One window built from a FormLayout; its controls are looked up by their names.
class Form {
 public:
  virtual ~Form() = default;

  virtual Label& GetLabel(std::string_view name) = 0;
  virtual PictureBox& GetPicture(std::string_view name) = 0;
  virtual MenuEntry& GetMenuEntry(std::string_view name) = 0;
  virtual Button& GetButton(std::string_view name) = 0;

  virtual void Show() = 0;
  // Shows the form modally and returns once it has been hidden; the windows behind it get no input.
  // Throws ProgramEnding, with the form hidden, when the program ends while it is shown.
  virtual void ShowModal() = 0;
  virtual void Hide() = 0;
  virtual bool Visible() const = 0;
  // Closing the first form ends the program, in any state.
  virtual void Close() = 0;

  // Key preview: the form sees every key pressed while it is active, whatever control has focus.
  void OnKeyDown(std::function<void(int key_code, int shift)> handler) {
    on_key_down_ = std::move(handler);
  }

 protected:
  void RaiseKeyDown(int key_code, int shift) { CallGame(on_key_down_, key_code, shift); }

 private:
  std::function<void(int, int)> on_key_down_;
};

// Uniform random numbers as the game draws them.
class Random {
 public:
  virtual ~Random() = default;
  // Reseeds from the system clock.
  virtual void Randomize() = 0;
  // Next number, single precision, uniform in [0, 1); never 1.
  virtual float Rnd() = 0;
};

enum class Answer { Yes, No };

// Everything else the game asks of the desktop.
class Runtime {
 public:
  virtual ~Runtime() = default;

  // The owner, if any, is the form a dialog is centred on.
  virtual std::unique_ptr<Form> CreateForm(const FormLayout& layout, Form* owner) = 0;
  // A new timer starts disabled.
  virtual std::unique_ptr<Timer> CreateTimer(int interval_ms) = 0;
  virtual Random& Rng() = 0;

  // A modal Yes/No box with the question icon and Yes as the default. "\r\n" breaks a line.
  // Throws ProgramEnding, without an answer, when the program ends while the box is open.
  virtual Answer AskYesNo(Form& owner, const std::string& prompt, const std::string& title) = 0;
  // Blocks the thread; no event is handled meanwhile.
  virtual void Sleep(int milliseconds) = 0;
  // Hands a link to the desktop's default handler. The result is not reported.
  virtual void OpenLink(const std::string& link) = 0;
};

}  // namespace forms
