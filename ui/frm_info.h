// SPDX-License-Identifier: GPL-3.0-or-later
// The information dialog: logo, title, author, contact address and the terms of distribution.
// It is created once and then only hidden and shown again.
#pragma once

#include <memory>

#include "forms/forms.h"

namespace ui {

// The link the contact address opens is this prefix and the address. The forms run time drops
// the blank after the colon, so the desktop gets "mailto:" directly followed by the address.
inline constexpr char kMailLinkPrefix[] = "mailto: ";

class FrmInfo {
 public:
  FrmInfo(forms::Runtime& runtime, forms::Form& owner);

  // Returns once OK (or Enter) has hidden the dialog.
  void ShowModal() { form_->ShowModal(); }

  void cmdOK_Click() { form_->Hide(); }
  // Opens a new mail to the contact address; the dialog stays open.
  void Label3_Click();

  forms::Form& Form() { return *form_; }

 private:
  forms::Runtime& runtime_;
  std::unique_ptr<forms::Form> form_;
};

}  // namespace ui
