// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/frm_info.h"

#include <string>

#include "ui/layouts.h"

namespace ui {

// Builds the hidden dialog from its layout, owned by the given form, and finds its controls by
// name, so these strings must match FrmInfoLayout's.
FrmInfo::FrmInfo(forms::Runtime& runtime, forms::Form& owner)
    : runtime_(runtime), form_(runtime.CreateForm(FrmInfoLayout(), &owner)) {
  form_->GetButton("cmdOK").OnClick([this] { cmdOK_Click(); });
  form_->GetLabel("Label3").OnClick([this] { Label3_Click(); });
}

void FrmInfo::Label3_Click() {
  runtime_.OpenLink(std::string(kMailLinkPrefix) + kContactAddress);
}

}  // namespace ui
