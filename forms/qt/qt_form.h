// SPDX-License-Identifier: GPL-3.0-or-later
// One window built from a FormLayout: a main window with a menu bar when the layout has menus,
// otherwise a dialog. It previews the arrow keys for the game, whatever control has focus.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "forms/controls.h"
#include "forms/forms.h"
#include "forms/qt/qt_button.h"
#include "forms/qt/qt_label.h"
#include "forms/qt/qt_menu_entry.h"
#include "forms/qt/qt_picture_box.h"

class QMainWindow;

namespace forms::qt {

class ProgramExit;

class QtForm final : public QObject, public Form {
 public:
  // A modal show ends early, with ProgramEnding, once the program exit is requested.
  QtForm(const FormLayout& layout, QtForm* owner, const ProgramExit* exit = nullptr);
  ~QtForm() override;

  QtLabel& GetLabel(std::string_view name) override;
  QtPictureBox& GetPicture(std::string_view name) override;
  QtMenuEntry& GetMenuEntry(std::string_view name) override;
  QtButton& GetButton(std::string_view name) override;

  void Show() override;
  void ShowModal() override;
  void Hide() override;
  bool Visible() const override;
  void Close() override;

  // The top-level window; the area the controls sit in lies under its menu bar, if any.
  QWidget* Window() const { return window_; }
  QWidget* ClientArea() const { return client_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QMainWindow* BuildMainWindow(Qt::WindowFlags flags);
  void BuildControls();
  bool IsInWindow(QObject* object) const;
  void PlaceOnOwner();

  FormLayout layout_;
  const ProgramExit* exit_;
  QPointer<QWidget> owner_window_;
  // The owner may delete our window with its own; QPointer notices.
  QPointer<QWidget> window_;
  QWidget* client_ = nullptr;
  Controls<QtLabel> labels_;
  Controls<QtPictureBox> pictures_;
  Controls<QtMenuEntry> menu_entries_;
  Controls<QtButton> buttons_;
};

}  // namespace forms::qt
