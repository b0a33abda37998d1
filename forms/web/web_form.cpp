// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/web/web_form.h"

#include <memory>

#include "forms/web/layout_json.h"
#include "forms/web/page.h"

namespace forms::web {

// --- WebLabel ---

WebLabel::WebLabel(WebRuntime& runtime, const LabelLayout& layout)
    : runtime_(runtime), number_(runtime.Register(this)), caption_(layout.caption) {}

WebLabel::~WebLabel() {
  runtime_.Unregister(number_);
}

void WebLabel::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  qs_label_caption(number_, caption_.c_str());
}

// --- WebMenuEntry ---

WebMenuEntry::WebMenuEntry(WebRuntime& runtime)
    : runtime_(runtime), number_(runtime.Register(this)) {}

WebMenuEntry::~WebMenuEntry() {
  runtime_.Unregister(number_);
}

void WebMenuEntry::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Tell();
}

void WebMenuEntry::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  Tell();
}

void WebMenuEntry::Tell() const {
  qs_menu_state(number_, enabled_ ? 1 : 0, checked_ ? 1 : 0);
}

// --- WebButton ---

WebButton::WebButton(WebRuntime& runtime) : runtime_(runtime), number_(runtime.Register(this)) {}

WebButton::~WebButton() {
  runtime_.Unregister(number_);
}

// --- WebPictureBox ---

WebPictureBox::WebPictureBox(WebRuntime& runtime, const PictureLayout& layout, ColorRef back_color)
    : PictureBox(layout.border_width, back_color), number_(runtime.NewNumber()) {
  SetOuterSize(layout.place.width, layout.place.height);
}

void WebPictureBox::Resized() {
  // A new size is a new buffer; the page reads it from where it now is.
  qs_picture_buffer(number_, Buffer().Data(), Buffer().Width(), Buffer().Height());
}

void WebPictureBox::Changed() {
  qs_picture_changed(number_, 0);
  // The page copies the whole buffer at its next frame, so every later drawing needs telling
  // only that it happened, not where.
  Painted();
}

void WebPictureBox::Refresh() {
  qs_picture_changed(number_, 1);
}

void WebPictureBox::AccessibleTextChanged() {
  qs_picture_accessible(number_, AccessibleName().c_str(), AccessibleDescription().c_str());
}

// --- WebForm ---

namespace {

// The face of a button and of a picture box's background, as the page's style sheet has it and
// the desktop's default palette.
constexpr ColorRef kButtonFace = RGB(239, 239, 239);

}  // namespace

WebForm::WebForm(WebRuntime& runtime, const FormLayout& layout, Form* /*owner*/)
    : runtime_(runtime), number_(runtime.Register(this)) {
  for (const LabelLayout& label : layout.labels)
    labels_.Add(label.name, std::make_unique<WebLabel>(runtime, label));
  for (const PictureLayout& picture : layout.pictures)
    pictures_.Add(picture.name, std::make_unique<WebPictureBox>(runtime, picture, kButtonFace));
  for (const MenuLayout& menu : layout.menus)
    for (const MenuEntryLayout& entry : menu.entries)
      menu_entries_.Add(entry.name, std::make_unique<WebMenuEntry>(runtime));
  for (const ButtonLayout& button : layout.buttons)
    buttons_.Add(button.name, std::make_unique<WebButton>(runtime));

  const std::string json = LayoutJson(layout, [this](std::string_view name) -> int {
    for (const auto& [control, label] : labels_)
      if (control == name) return label->Number();
    for (const auto& [control, picture] : pictures_)
      if (control == name) return picture->Number();
    for (const auto& [control, entry] : menu_entries_)
      if (control == name) return entry->Number();
    for (const auto& [control, button] : buttons_)
      if (control == name) return button->Number();
    return 0;
  });
  // Each picture told the page where its buffer is when it was sized, before this.
  qs_form_create(number_, json.c_str());
}

WebForm::~WebForm() {
  runtime_.Unregister(this);
}

void WebForm::Show() {
  visible_ = true;
  qs_form_show(number_, 0);
}

// The page shows the form as a modal dialog and reports each use of its controls; the control's
// click runs here, inside the call that opened the form, until one of them hides it.
void WebForm::ShowModal() {
  visible_ = true;
  runtime_.EnterModal();
  qs_form_show(number_, 1);
  while (visible_) runtime_.Click(qs_modal_wait(number_));
  runtime_.LeaveModal();
}

void WebForm::Hide() {
  if (!visible_) return;
  visible_ = false;
  qs_form_hide(number_);
}

void WebForm::Close() {
  Hide();
  if (runtime_.IsFirst(*this)) runtime_.End();
}

void WebForm::KeyDown(int key_code, int shift) {
  if (runtime_.ModalOpen() || !visible_) return;
  RaiseKeyDown(key_code, shift);
}

}  // namespace forms::web
