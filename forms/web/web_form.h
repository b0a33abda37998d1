// SPDX-License-Identifier: GPL-3.0-or-later
// A window of the game as a part of the page, and its controls. Each control keeps its state on
// the game's side and tells the page what changed; the page only shows it and reports input.
#pragma once

#include <string>
#include <string_view>

#include "forms/controls.h"
#include "forms/forms.h"
#include "forms/web/web_runtime.h"

namespace forms::web {

class WebLabel final : public Label, public ClickTarget {
 public:
  WebLabel(WebRuntime& runtime, const LabelLayout& layout);
  ~WebLabel() override;
  void SetCaption(std::string caption) override;
  const std::string& Caption() const override { return caption_; }
  void Click() override { RaiseClick(); }
  int Number() const { return number_; }

 private:
  WebRuntime& runtime_;
  int number_;
  std::string caption_;
};

class WebMenuEntry final : public MenuEntry, public ClickTarget {
 public:
  explicit WebMenuEntry(WebRuntime& runtime);
  ~WebMenuEntry() override;
  void SetEnabled(bool enabled) override;
  bool Enabled() const override { return enabled_; }
  void SetChecked(bool checked) override;
  bool Checked() const override { return checked_; }
  // A greyed entry ignores its click and its shortcut; the page greys it too.
  void Click() override {
    if (enabled_) RaiseClick();
  }
  int Number() const { return number_; }

 private:
  void Tell() const;

  WebRuntime& runtime_;
  int number_;
  bool enabled_ = true;
  bool checked_ = false;
};

class WebButton final : public Button, public ClickTarget {
 public:
  explicit WebButton(WebRuntime& runtime);
  ~WebButton() override;
  void Click() override { RaiseClick(); }
  int Number() const { return number_; }

 private:
  WebRuntime& runtime_;
  int number_;
};

// The page keeps a canvas for it and copies the drawing area out of the game's memory at its next
// frame, or at once on Refresh: the screen of a row flash is painted before the game sleeps.
class WebPictureBox final : public PictureBox {
 public:
  WebPictureBox(WebRuntime& runtime, const PictureLayout& layout, ColorRef back_color);
  void Refresh() override;
  int Number() const { return number_; }

 protected:
  void Changed() override;
  void Resized() override;
  void AccessibleTextChanged() override;

 private:
  int number_;
};

class WebForm final : public Form {
 public:
  WebForm(WebRuntime& runtime, const FormLayout& layout, Form* owner);
  ~WebForm() override;

  WebLabel& GetLabel(std::string_view name) override { return labels_[name]; }
  WebPictureBox& GetPicture(std::string_view name) override { return pictures_[name]; }
  WebMenuEntry& GetMenuEntry(std::string_view name) override { return menu_entries_[name]; }
  WebButton& GetButton(std::string_view name) override { return buttons_[name]; }

  void Show() override;
  void ShowModal() override;
  void Hide() override;
  bool Visible() const override { return visible_; }
  void Close() override;

  // A key the page saw while this form had the keyboard; ignored behind a modal form.
  void KeyDown(int key_code, int shift);
  int Number() const { return number_; }

 private:
  WebRuntime& runtime_;
  int number_;
  bool visible_ = false;
  Controls<WebLabel> labels_;
  Controls<WebPictureBox> pictures_;
  Controls<WebMenuEntry> menu_entries_;
  Controls<WebButton> buttons_;
};

}  // namespace forms::web
