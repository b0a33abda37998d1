// SPDX-License-Identifier: GPL-3.0-or-later
// Every text of every window the game shows (the game window, the Info dialog, the Yes/No boxes)
// fits its control and its window at the zoom this process runs at (QT_SCALE_FACTOR), with the
// fonts the game gets on this machine. Each text is drawn alone, unclipped, where its control
// would draw it, at the device pixel ratio of the screen; its ink must lie inside the control's
// text area and inside the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "forms/qt/qt_form.h"
#include "forms/qt/qt_runtime.h"
#include "tests/qt/test_forms.h"
#include "ui/frm_main.h"

namespace ui {
namespace {

using forms::qt::QtForm;

// Whether `box` lies in `area`, give or take the 1/64 pixel that text positions are kept in.
bool Inside(const QRectF& box, const QRectF& area) {
  constexpr qreal kSlack = 1.0 / 64;
  return box.left() >= area.left() - kSlack && box.top() >= area.top() - kSlack &&
         box.right() <= area.right() + kSlack && box.bottom() <= area.bottom() + kSlack;
}

std::string Describe(const QRectF& r) {
  return QStringLiteral("%1,%2 %3x%4")
      .arg(r.x(), 0, 'f', 2)
      .arg(r.y(), 0, 'f', 2)
      .arg(r.width(), 0, 'f', 2)
      .arg(r.height(), 0, 'f', 2)
      .toStdString();
}

std::string Describe(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4")
      .arg(r.x())
      .arg(r.y())
      .arg(r.width())
      .arg(r.height())
      .toStdString();
}

// The ink of `text` drawn with `flags` into `area` (window coordinates) as the screen would show
// it if nothing clipped it: the device pixels, counted from the window's corner, that are at
// least half covered, so that a faint fringe of smoothing is not taken for a letter. `box` gets
// the text's own box in logical pixels.
QRect InkOf(const QString& text, const QFont& font, int flags, const QRect& area, qreal ratio,
            QRectF& box) {
  // Room around the window for ink that spills out of it, a whole number of device pixels at
  // every zoom tested, so the canvas lies on the window's own pixel grid.
  constexpr int kRoom = 400;
  const QSize window_size(area.right() + 1, area.bottom() + 1);
  const QSize logical = window_size + QSize(2 * kRoom, 2 * kRoom);
  QImage image(logical * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.translate(kRoom, kRoom);
    painter.drawText(QRectF(area), flags | Qt::TextDontClip, text, &box);
  }
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(line[x]) < 128) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (right < 0) return {};
  const int room = static_cast<int>(std::lround(kRoom * ratio));
  return QRect(QPoint(left, top), QPoint(right, bottom)).translated(-room, -room);
}

// Whether every ink pixel's centre lies in `area` (logical pixels): a pixel whose centre lies on
// the far side of an edge is the one a clip at that edge takes away.
bool InkInside(const QRect& ink, const QRectF& area, qreal ratio) {
  const auto centre = [ratio](int device) { return (device + 0.5) / ratio; };
  return centre(ink.left()) >= area.left() && centre(ink.right()) <= area.right() &&
         centre(ink.top()) >= area.top() && centre(ink.bottom()) <= area.bottom();
}

struct TextPlace {
  QWidget* control;
  QString text;
  QFont font;
  int flags;
  QRect area;  // the control's text area, in window coordinates
};

// Where a label or a push button draws its text, as QLabel and the style do.
std::optional<TextPlace> PlaceOf(QWidget* control, QWidget* window) {
  if (!control->isVisible()) return std::nullopt;
  const QPoint offset = control->mapTo(window, QPoint(0, 0));
  if (auto* label = qobject_cast<QLabel*>(control)) {
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText) return std::nullopt;
    QRect area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                -label->margin());
    int flags = static_cast<int>(label->alignment());
    if (label->wordWrap()) flags |= Qt::TextWordWrap;
    if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
      return std::nullopt;  // rich text lays itself out; none of the game's texts is
    return TextPlace{control, label->text(), label->font(), flags, area.translated(offset)};
  }
  if (auto* button = qobject_cast<QPushButton*>(control)) {
    if (button->text().isEmpty()) return std::nullopt;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    return TextPlace{control, button->text(), button->font(),
                     Qt::AlignCenter | Qt::TextShowMnemonic, contents.translated(offset)};
  }
  return std::nullopt;
}

// Every text of the window that is cut by its control or by the window, described; `checked`
// counts the texts looked at, so that a window whose texts were all missed cannot pass.
std::vector<std::string> CutTexts(QWidget* window, int& checked) {
  std::vector<std::string> cut;
  const qreal ratio = window->devicePixelRatioF();
  for (QWidget* control : window->findChildren<QWidget*>()) {
    const std::optional<TextPlace> place = PlaceOf(control, window);
    if (!place) continue;
    ++checked;
    QRectF box;
    const QRect ink = InkOf(place->text, place->font, place->flags, place->area, ratio, box);
    const std::string what =
        window->objectName().toStdString() + "." + control->objectName().toStdString() + " \"" +
        place->text.toStdString() + "\" (" + QFontInfo(place->font).family().toStdString() + ")";
    // The text's own box, advance widths and line heights, as laid out in logical pixels: a
    // text whose box pokes out loses its last pixel wherever glyphs are drawn a little wider.
    const QRectF area(place->area);
    const QRectF window_area(window->rect());
    if (ink.isNull()) {
      cut.push_back(what + " draws no ink");
    } else if (!Inside(box, area)) {
      cut.push_back(what + ": text " + Describe(box) + " leaves its control's text area " +
                    Describe(area));
    } else if (!Inside(box, window_area)) {
      cut.push_back(what + ": text " + Describe(box) + " leaves the window " +
                    Describe(window_area));
    } else if (!InkInside(ink, area, ratio)) {
      cut.push_back(what + ": ink " + Describe(ink) + " (device pixels) leaves its control's " +
                    "text area " + Describe(area));
    } else if (!InkInside(ink, window_area, ratio)) {
      cut.push_back(what + ": ink " + Describe(ink) + " (device pixels) leaves the window " +
                    Describe(window_area));
    }
  }
  // The menu bar's titles: each inside the bar, the bar inside the window.
  if (auto* main = qobject_cast<QMainWindow*>(window)) {
    QMenuBar* bar = main->menuBar();
    for (QAction* menu : bar->actions()) {
      ++checked;
      const QRect place = bar->actionGeometry(menu).translated(bar->mapTo(window, QPoint(0, 0)));
      if (!window->rect().contains(place))
        cut.push_back("menu " + menu->text().toStdString() + " at " + Describe(place) +
                      " leaves the window " + Describe(window->rect()));
    }
  }
  return cut;
}

void ExpectNothingCut(QWidget* window, int at_least) {
  SCOPED_TRACE(window->objectName().toStdString());
  int checked = 0;
  for (const std::string& text : CutTexts(window, checked)) ADD_FAILURE() << text;
  EXPECT_GE(checked, at_least) << "texts of the window were missed";
}

class CaptionsFit : public ::testing::Test {
 protected:
  void SetUp() override {
    frm.Load();
    forms::qt::testing::ShowActive(Main());
    // The face the game's font becomes where the packages scripts/setup.sh installs are there;
    // measured in another face, these tests would say nothing about the game as it ships.
    ASSERT_EQ(QFontInfo(Main().GetLabel("lblScore").Widget()->font()).family().toStdString(),
              "Liberation Sans");
  }
  QtForm& Main() { return forms::qt::testing::AsQt(frm.Form()); }

  // Runs `look` on the next modal window once it is shown; `look` closes it.
  template <typename T>
  void OnNextModal(std::function<void(T&)> look) {
    forms::qt::testing::OnNextModal<T>([look](T& shown) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown));
      look(shown);
    });
  }

  forms::qt::QtRuntime runtime;
  FrmMain frm{runtime};
};

TEST_F(CaptionsFit, GameWindowWithItsWidestCounters) {
  frm.NewGame();
  frm.SetBreak(true);
  // The widest numbers the counters can show: the row count is kept in 16 bits.
  frm.RowsChanged(rules::kRowsMax);
  frm.LevelChanged(rules::LevelFor(rules::kRowsMax));
  // Labels Rows, Level, the two counters, the Break line, and the menu.
  ExpectNothingCut(Main().Window(), 6);
}

TEST_F(CaptionsFit, InfoDialog) {
  bool shown = false;
  OnNextModal<QDialog>([&](QDialog& info) {
    shown = true;
    // Title, author, address, terms line, readme sentence and OK.
    ExpectNothingCut(&info, 6);
    info.findChild<QPushButton*>("cmdOK")->click();
  });
  frm.mnuAbout_Click();
  EXPECT_TRUE(shown);
}

TEST_F(CaptionsFit, YesNoBoxes) {
  struct Box {
    const char* title;
    std::function<void(FrmMain&)> open;
  };
  const Box boxes[] = {
      {"New Game", [](FrmMain& game) { game.mnuNew_Click(); }},
      {"Stop Game", [](FrmMain& game) { game.mnuStop_Click(); }},
      {"Game Over", [](FrmMain& game) { game.GameOver(); }},
  };
  for (const Box& box : boxes) {
    SCOPED_TRACE(box.title);
    frm.NewGame();
    bool shown = false;
    OnNextModal<QMessageBox>([&](QMessageBox& question) {
      shown = true;
      EXPECT_EQ(question.windowTitle(), box.title);
      // The prompt, Yes and No.
      ExpectNothingCut(&question, 3);
      question.button(QMessageBox::No)->click();
    });
    box.open(frm);
    EXPECT_TRUE(shown);
  }
}

}  // namespace
}  // namespace ui
