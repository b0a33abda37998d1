// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/qt_menu_entry.h"

#include <QKeySequence>

namespace forms::qt {

QtMenuEntry::QtMenuEntry(const MenuEntryLayout& layout, QMenu* menu)
    : action_(menu->addAction(QString::fromStdString(layout.caption))),
      menu_(dynamic_cast<FrameMenu*>(menu)) {
  action_->setObjectName(QString::fromStdString(layout.name));
  if (!layout.shortcut.empty())
    action_->setShortcut(QKeySequence::fromString(QString::fromStdString(layout.shortcut),
                                                  QKeySequence::PortableText));
  connect(action_, &QAction::triggered, this, &QtMenuEntry::OnTriggered);
}

void QtMenuEntry::SetChecked(bool checked) {
  checked_ = checked;
  // Only a checked entry is checkable, so unchecked ones show no empty check box.
  action_->setCheckable(checked);
  action_->setChecked(checked);
}

void QtMenuEntry::OnTriggered() {
  // Undo the toggle Qt made on the click; the game's handler decides the check mark.
  action_->setChecked(checked_);
  // The game's handler may open a box: once the popup has gone (FrameMenu::RunOnceHidden).
  if (menu_ == nullptr) {
    RaiseClick();
    return;
  }
  menu_->RunOnceHidden([entry = QPointer<QtMenuEntry>(this)] {
    if (entry != nullptr) entry->RaiseClick();
  });
}

}  // namespace forms::qt
