#include "forms/qt/qt_menu_entry.h"

#include <QKeySequence>

namespace forms::qt {

QtMenuEntry::QtMenuEntry(const MenuEntrySpec& spec, QMenu* menu)
    : action_(menu->addAction(QString::fromStdString(spec.caption))) {
  action_->setObjectName(QString::fromStdString(spec.name));
  if (!spec.shortcut.empty())
    action_->setShortcut(QKeySequence::fromString(QString::fromStdString(spec.shortcut),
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
  RaiseClick();
}

}  // namespace forms::qt
