// SPDX-License-Identifier: GPL-3.0-or-later
// A label: plain text, word-wrapped and top-aligned, that can report a mouse click. A link label
// is also a keyboard control: Tab reaches it, Enter or Space clicks it, and a screen reader sees a
// link with a press action that clicks it.
#pragma once

#include <string>

#include <QLabel>
#include <QObject>

#include "forms/forms.h"

namespace forms::qt {

class QtLabel final : public QObject, public Label {
 public:
  QtLabel(const LabelLayout& layout, QWidget* parent);

  void SetCaption(std::string caption) override;
  const std::string& Caption() const override { return caption_; }

  QLabel* Widget() const { return label_; }

  // A screen reader names this label after its caption label ("Rows") and reads its own
  // caption as the description ("12").
  void NameAfter(QtLabel& caption);

  // What a click, Enter or Space on a link, or a screen reader's press does.
  void Press() { RaiseClick(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A fallback face can be wider than the one the place was laid out for.
  void FitOneLineCaption();
  void SetAccessibleText();

  // A focused link shows it by its underline, as the mouse pointer's hand shows it for a click.
  void ShowFocus(bool focused);

  std::string name_;
  Place place_;
  Align align_;
  bool link_;
  std::string caption_;
  std::string accessible_name_;
  QLabel* label_;
};

}  // namespace forms::qt
