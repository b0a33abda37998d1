// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/qt/test_forms.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace forms::qt::testing {

// Builds the layouts that tests turn into forms, and drives the resulting windows. ShowActive and
// WaitForKeyboard run the event loop until the window system has caught up. OnNextModalWidget
// instead returns at once and leaves a timer polling, so it has to be called before the code that
// opens a modal window and blocks in its loop.
FormLayout MainLayout() {
  FormLayout layout;
  layout.name = "frmMain";
  layout.caption = "Quenda Stapelo";
  layout.client_width = 234;
  layout.client_height = 176;
  layout.icon = "no-such-icon";  // the resources are not linked into the tests
  layout.menus = {{"mnuGame",
                   "&Game",
                   {{"mnuNew", "&New", "Ctrl+N"},
                    {"mnuBreak", "&Break", "Ctrl+B"},
                    {"mnuSeperator1", "-", ""},
                    {"mnuQuit", "&Quit", ""}}}};
  LabelLayout score;
  score.name = "lblScore";
  score.place = {168, 8, 57, 17};
  score.caption = "0";
  score.border = true;
  score.align = Align::Right;
  LabelLayout demo;
  demo.name = "lblDemo";
  demo.place = {120, 152, 105, 17};
  demo.align = Align::Center;
  demo.font = {"MS Sans Serif", 8.25, true, false};
  layout.labels = {score, demo};
  layout.pictures = {{"Picture1", {8, 8, 16, 12}, 2}};
  layout.lines = {{"Line1", 0, 0, 232, 0}};
  layout.buttons = {{"cmdFocus", {136, 60, 60, 24}, "Focus", false}};
  return layout;
}

FormLayout DialogLayout() {
  FormLayout layout;
  layout.name = "frmInfo";
  layout.caption = "Info";
  layout.client_width = 227;
  layout.client_height = 183;
  layout.min_button = false;
  layout.control_box = false;
  layout.start_position = StartPosition::CenterOwner;
  LabelLayout mail;
  mail.name = "Label3";
  mail.place = {96, 48, 81, 17};
  mail.caption = "someone@example.org";
  mail.fore_color = RGB(0, 0, 255);
  mail.link = true;
  layout.labels = {mail};
  layout.images = {{"Image1", {8, 8, 79, 79}, "no-such-logo.png", "A logo of blocks"}};
  layout.buttons = {{"cmdOK", {136, 152, 81, 25}, "OK", true}};
  return layout;
}

// The reference cast throws std::bad_cast if the form is not a QtForm.
QtForm& AsQt(Form& form) {
  return dynamic_cast<QtForm&>(form);
}

// A failed ASSERT leaves only this function; the calling test runs on unless it checks for fatal
// failures.
void ShowActive(QtForm& form) {
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.Window()));
  form.Window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(form.Window()));
}

bool WaitForKeyboard(QWidget& widget) {
  return QTest::qWaitFor(
      [&widget] {
        // The handle is null until the native window exists; without the check, a null focus
        // window would compare equal to it.
        const QWindow* handle = widget.window()->windowHandle();
        return handle != nullptr && QGuiApplication::focusWindow() == handle;
      },
      5000);
}

void OnNextModalWidget(std::function<bool(QWidget&)> script) {
  auto* poll = new QTimer(qApp);
  // Shared, because the lambda's captures are const and the count must last from one timeout to
  // the next.
  auto tries = std::make_shared<int>(0);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, script] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal->isVisible() && script(*modal)) {
      poll->deleteLater();
      return;
    }
    // At 5 ms a try, the 201st unsuccessful one gives up after about a second. Tries where the
    // script returned false count too.
    if (++*tries > 200) {
      ADD_FAILURE() << "the expected modal window never opened";
      poll->deleteLater();
    }
  });
  poll->start(5);
}

}  // namespace forms::qt::testing
