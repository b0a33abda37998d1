// SPDX-License-Identifier: GPL-3.0-or-later
// The game window on the Qt run time, as a screen reader and as the eye see it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include "forms/qt/qt_form.h"
#include "forms/qt/qt_runtime.h"
#include "tests/qt/test_forms.h"
#include "ui/frm_main.h"
#include "ui/layouts.h"

namespace ui {
namespace {

using forms::qt::QtForm;

class QtWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    frm.Load();
    forms::qt::testing::ShowActive(Form());
  }
  QtForm& Form() { return forms::qt::testing::AsQt(frm.Form()); }
  QWidget* Control(const char* name) { return Form().ClientArea()->findChild<QWidget*>(name); }

  forms::qt::QtRuntime runtime;
  FrmMain frm{runtime};
};

TEST_F(QtWindowFixture, ScreenReaderHearsThePlayfieldAndTheCountersByTheirCaptions) {
  QAccessibleInterface* playfield = QAccessible::queryAccessibleInterface(Control("Picture1"));
  ASSERT_NE(playfield, nullptr);
  EXPECT_EQ(playfield->role(), QAccessible::Graphic);
  EXPECT_EQ(playfield->text(QAccessible::Name), kPlayfieldName);
  EXPECT_EQ(playfield->text(QAccessible::Description), kPlayfieldShowsDemo);
  frm.NewGame();
  EXPECT_EQ(playfield->text(QAccessible::Description), kPlayfieldShowsGame);

  struct Counter {
    const char* name;
    const char* caption_label;
    const char* caption;
  };
  for (const Counter& counter :
       {Counter{"lblScore", "Label1", "Rows"}, Counter{"lblLevel", "Label2", "Level"}}) {
    SCOPED_TRACE(counter.name);
    frm.Form().GetLabel(counter.name).SetCaption("12");
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(Control(counter.name));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(QAccessible::Name), counter.caption);
    EXPECT_EQ(label->text(QAccessible::Description), "12");
    // The caption is tied to the counter, so the reader can say "Rows 12".
    const auto labelled_by = label->relations(QAccessible::Label);
    ASSERT_EQ(labelled_by.size(), 1);
    EXPECT_EQ(labelled_by.first().first->object(), Control(counter.caption_label));
  }
}

// The first and last pixel rows inside `area` that hold text, dark on the light window.
struct InkRows {
  int first = -1;
  int last = -1;
};
InkRows FindInk(const QImage& image, const QRect& area) {
  InkRows rows;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (qGray(image.pixel(x, y)) < 96) {
        if (rows.first < 0) rows.first = y;
        rows.last = y;
        break;
      }
  return rows;
}

TEST_F(QtWindowFixture, CounterDigitsSitOnTheirCaptionsRowsJustInsideTheBorder) {
  const QImage grab = Form().ClientArea()->grab().toImage();
  struct Pair {
    const char* caption;
    const char* counter;
  };
  for (const Pair& pair : {Pair{"Label1", "lblScore"}, Pair{"Label2", "lblLevel"}}) {
    SCOPED_TRACE(pair.counter);
    QWidget* counter = Control(pair.counter);
    const int border = qobject_cast<QLabel*>(counter)->frameWidth();
    // Inside the border only: the sunken frame's own dark line is not text.
    const InkRows caption = FindInk(grab, Control(pair.caption)->geometry());
    const InkRows digits =
        FindInk(grab, counter->geometry().adjusted(border, border, -border, -border));
    ASSERT_GE(caption.first, 0);
    ASSERT_GE(digits.first, 0);
    // Placed as in a plain label, just inside the border: one border width lower, no more.
    EXPECT_EQ(digits.first, caption.first + border);
    EXPECT_EQ(digits.last, caption.last + border);
  }
}

}  // namespace
}  // namespace ui
