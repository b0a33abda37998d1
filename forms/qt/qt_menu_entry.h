// SPDX-License-Identifier: GPL-3.0-or-later
// A menu entry on a QAction. The game owns the check mark: Qt never toggles it on a click.
#pragma once

#include <QAction>
#include <QMenu>
#include <QObject>
#include <QPointer>

#include "forms/forms.h"
#include "forms/qt/frame_menu.h"

namespace forms::qt {

class QtMenuEntry final : public QObject, public MenuEntry {
 public:
  QtMenuEntry(const MenuEntryLayout& layout, QMenu* menu);

  // Qt greys a disabled action and ignores both its click and its shortcut.
  void SetEnabled(bool enabled) override { action_->setEnabled(enabled); }
  bool Enabled() const override { return action_->isEnabled(); }
  void SetChecked(bool checked) override;
  bool Checked() const override { return checked_; }

  QAction* Action() const { return action_; }

 private:
  void OnTriggered();

  QAction* action_;
  QPointer<FrameMenu> menu_;  // null for a plain menu
  bool checked_ = false;
};

}  // namespace forms::qt
