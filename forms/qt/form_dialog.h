// SPDX-License-Identifier: GPL-3.0-or-later
// A form without menus: a dialog that only the game can close. Escape and the title bar's close
// both end up in reject(), which does nothing; the game hides the dialog itself.
#pragma once

#include <QDialog>

namespace forms::qt {

class FormDialog final : public QDialog {
 public:
  FormDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

  void reject() override {}
};

}  // namespace forms::qt
