// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/qt_button.h"

namespace forms::qt {

// Turns a ButtonLayout into a Qt button that the parent widget owns and deletes, and passes its
// clicks on through RaiseClick.
QtButton::QtButton(const ButtonLayout& layout, QWidget* parent)
    : button_(new QPushButton(QString::fromStdString(layout.caption), parent)) {
  button_->setObjectName(QString::fromStdString(layout.name));
  button_->setAccessibleName(QString::fromStdString(layout.caption));
  button_->setGeometry(layout.place.left, layout.place.top, layout.place.width,
                       layout.place.height);
  button_->setFocusPolicy(Qt::StrongFocus);
  // In a dialog Qt makes buttons auto-default; left on, a focused one would take Enter from the
  // default button.
  button_->setAutoDefault(layout.is_default);
  button_->setDefault(layout.is_default);
  connect(button_, &QPushButton::clicked, this, &QtButton::OnClicked);
}

}  // namespace forms::qt
