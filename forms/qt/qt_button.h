// SPDX-License-Identifier: GPL-3.0-or-later
// A push button; the default one is pressed by Enter.
#pragma once

#include <QObject>
#include <QPushButton>

#include "forms/forms.h"

namespace forms::qt {

class QtButton final : public QObject, public Button {
 public:
  QtButton(const ButtonLayout& layout, QWidget* parent);

  QPushButton* Widget() const { return button_; }

 private:
  void OnClicked() { RaiseClick(); }

  QPushButton* button_;
};

}  // namespace forms::qt
