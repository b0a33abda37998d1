// SPDX-License-Identifier: GPL-3.0-or-later
// The arrow keys reach the form's key handler whatever has focus, and never past a modal box.
#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include "tests/qt/test_forms.h"

namespace forms::qt {
namespace {

// One call of the key handler. Comparing whole vectors of these checks the number of calls, their
// order and both arguments together, so a key delivered twice fails as surely as a lost one.
struct Press {
  int key_code;
  int shift;
  bool operator==(const Press&) const = default;
};

class KeyPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_.OnKeyDown([this](int key_code, int shift) { presses_.push_back({key_code, shift}); });
    testing::ShowActive(main_);
  }

  // Keys clicked on this QWindow take Qt's window-system route to whichever widget has focus,
  // whereas keys clicked on a QWidget go straight to that widget. The handle exists only once the
  // window has been created, which SetUp sees to.
  QWindow* Window() const { return main_.Window()->windowHandle(); }
  QMenuBar* MenuBar() const { return qobject_cast<QMainWindow*>(main_.Window())->menuBar(); }

  // Declaration order matters: the runtime creates the form, main_ refers into it, and destruction
  // in reverse takes the form down before the runtime.
  QtRuntime runtime_;
  std::unique_ptr<Form> form_ = runtime_.CreateForm(testing::MainLayout(), nullptr);
  QtForm& main_ = testing::AsQt(*form_);
  std::vector<Press> presses_;
};

struct KeyCase {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  std::vector<Press> expected;
};

TEST_F(KeyPreviewTest, ArrowKeysArriveOnceWithTheirCodeAndShiftBitsWhateverHasFocus) {
  // The shift bits add up, so all three modifiers together give 7, while the keypad flag adds
  // nothing. An empty list means the handler must not be called at all.
  const KeyCase cases[] = {
      {Qt::Key_Left, Qt::NoModifier, {{37, 0}}},
      {Qt::Key_Up, Qt::ShiftModifier, {{38, kShiftMask}}},
      {Qt::Key_Right, Qt::ControlModifier, {{39, kCtrlMask}}},
      {Qt::Key_Down, Qt::AltModifier, {{40, kAltMask}}},
      {Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, {{37, 7}}},
      {Qt::Key_Down, Qt::KeypadModifier, {{40, 0}}},
      {Qt::Key_A, Qt::NoModifier, {}},
      {Qt::Key_Space, Qt::NoModifier, {}},
  };
  QPushButton* button = main_.GetButton("cmdFocus").Widget();
  for (QWidget* focus : {static_cast<QWidget*>(button), main_.ClientArea()}) {
    focus->setFocus();
    for (const KeyCase& c : cases) {
      presses_.clear();
      QTest::keyClick(Window(), c.key, c.modifiers);
      EXPECT_EQ(presses_, c.expected)
          << "key " << c.key << " focus on " << focus->metaObject()->className();
    }
  }
}

TEST_F(KeyPreviewTest, AutoRepeatedArrowsArriveToo) {
  // keyClick sends no auto-repeat, so the event is built by hand with its last argument true.
  // sendEvent delivers synchronously and takes no ownership, so one stack object can be sent
  // twice.
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(main_.GetButton("cmdFocus").Widget(), &repeat);
  QApplication::sendEvent(main_.GetButton("cmdFocus").Widget(), &repeat);
  EXPECT_EQ(presses_, (std::vector<Press>{{40, 0}, {40, 0}}));
}

TEST_F(KeyPreviewTest, ArrowsReachTheGameAndNotTheMenuBarOnceAltHasActivatedIt) {
  // A style that lets Alt put the menu bar in keyboard mode, as on a classic desktop.
  std::unique_ptr<QStyle> style(QStyleFactory::create("Windows"));
  ASSERT_NE(style, nullptr);
  MenuBar()->setStyle(style.get());
  QTest::keyClick(Window(), Qt::Key_Alt, Qt::AltModifier);
  ASSERT_TRUE(MenuBar()->hasFocus()) << "Alt did not activate the menu bar";

  QTest::keyClick(Window(), Qt::Key_Down);
  QTest::keyClick(Window(), Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(presses_, (std::vector<Press>{{40, 0}, {39, kShiftMask}}));
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the menu bar opened its menu as well";
  // A widget does not own the style it is given, so the menu bar lets go of it before the
  // unique_ptr deletes it.
  MenuBar()->setStyle(nullptr);
}

TEST_F(KeyPreviewTest, NoKeyArrivesWhileAMessageBoxIsOpen) {
  // Set up before AskYesNo, which returns only when the box is answered; the click on No is what
  // ends it.
  testing::OnNextModal<QMessageBox>([this](QMessageBox& box) {
    QTest::keyClick(Window(), Qt::Key_Left);
    // Straight at a control of the blocked window, past the window system's modality.
    QTest::keyClick(main_.GetButton("cmdFocus").Widget(), Qt::Key_Right);
    box.button(QMessageBox::No)->click();
  });
  EXPECT_EQ(runtime_.AskYesNo(main_, "Again?", "Game over"), Answer::No);
  EXPECT_TRUE(presses_.empty());

  // Activation is asynchronous, so the test waits for it before it sends the next key.
  main_.Window()->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(main_.Window()));
  QTest::keyClick(Window(), Qt::Key_Left);
  EXPECT_EQ(presses_, (std::vector<Press>{{37, 0}})) << "keys must come back after the box";
}

}  // namespace
}  // namespace forms::qt
