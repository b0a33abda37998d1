// SPDX-License-Identifier: GPL-3.0-or-later
// Small forms for the Qt adapter's tests, laid out like the game's windows.
#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "forms/form_layout.h"
#include "forms/qt/qt_form.h"
#include "forms/qt/qt_runtime.h"

namespace forms::qt::testing {

// A main window: a menu with shortcuts, a border label, a small picture, a line and a button.
FormLayout MainLayout();
// A dialog without control box, centred on its owner, with a default OK button, a link label and
// a named picture.
FormLayout DialogLayout();

QtForm& AsQt(Form& form);

// Shows the form and waits until the window system has made it the active window.
void ShowActive(QtForm& form);

// Waits until the window of `widget` has the keyboard: it is the window system's focus window.
// QTest::qWaitForWindowActive is no such wait for a dialog or a box: it counts a window as active
// while the window it is transient for, its owner, still has the focus.
[[nodiscard]] bool WaitForKeyboard(QWidget& widget);

// Runs the script on the next modal widget of type T once it is open, from inside its event
// loop, then lets the loop go on. A box that never opens fails the test.
template <typename T>
void OnNextModal(std::function<void(T&)> script);

void OnNextModalWidget(std::function<bool(QWidget&)> script);

template <typename T>
void OnNextModal(std::function<void(T&)> script) {
  OnNextModalWidget([script](QWidget& widget) {
    auto* modal = qobject_cast<T*>(&widget);
    if (modal == nullptr) return false;
    script(*modal);
    return true;
  });
}

}  // namespace forms::qt::testing
