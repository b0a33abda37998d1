// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/qt_label.h"

#include <algorithm>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QVariant>

#include "forms/qt/color_convert.h"
#include "forms/qt/font_convert.h"

namespace forms::qt {
namespace {

Qt::Alignment ToAlignment(Align align) {
  switch (align) {
    case Align::Right:
      return Qt::AlignRight | Qt::AlignTop;
    case Align::Center:
      return Qt::AlignHCenter | Qt::AlignTop;
    case Align::Left:
      break;
  }
  return Qt::AlignLeft | Qt::AlignTop;
}

constexpr char kLinkProperty[] = "quenda_link";

// A link label as a screen reader sees it: a link, with the press action clicking it.
class LinkAccessible final : public QAccessibleWidget {
 public:
  LinkAccessible(QLabel* label, QtLabel* link)
      : QAccessibleWidget(label, QAccessible::Link), link_(link) {}

  QStringList actionNames() const override {
    return QAccessibleWidget::actionNames() << pressAction();
  }
  void doAction(const QString& action) override {
    if (action == pressAction())
      link_->Press();
    else
      QAccessibleWidget::doAction(action);
  }

 private:
  QtLabel* link_;
};

QAccessibleInterface* LinkAccessibleFor(const QString& /*class_name*/, QObject* object) {
  auto* label = qobject_cast<QLabel*>(object);
  if (label == nullptr) return nullptr;
  auto* link = dynamic_cast<QtLabel*>(label->property(kLinkProperty).value<QObject*>());
  return link != nullptr ? new LinkAccessible(label, link) : nullptr;
}

bool IsPressKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

}  // namespace

QtLabel::QtLabel(const LabelLayout& layout, QWidget* parent)
    : name_(layout.name),
      place_(layout.place),
      align_(layout.align),
      link_(layout.link),
      label_(new QLabel(parent)) {
  label_->setObjectName(QString::fromStdString(layout.name));
  label_->setGeometry(layout.place.left, layout.place.top, layout.place.width, layout.place.height);
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setAlignment(ToAlignment(layout.align));
  label_->setFocusPolicy(Qt::NoFocus);
  if (layout.border) {
    label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // Qt would indent the text of a framed label by half an "x"; it sits right inside the
    // border, on the same rows as the caption of a plain label beside it.
    label_->setIndent(0);
  }
  label_->setFont(ToFont(layout.font, label_->font()));
  if (layout.fore_color) {
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, ToQColor(*layout.fore_color));
    label_->setPalette(palette);
  }
  if (layout.link) {
    static const bool factory_installed = (QAccessible::installFactory(&LinkAccessibleFor), true);
    (void)factory_installed;
    label_->setProperty(kLinkProperty, QVariant::fromValue<QObject*>(this));
    label_->setCursor(Qt::PointingHandCursor);
    label_->setFocusPolicy(Qt::TabFocus);
  }
  label_->installEventFilter(this);
  SetCaption(layout.caption);
}

void QtLabel::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  const QString text = QString::fromStdString(caption_);
  label_->setText(text);
  FitOneLineCaption();
  SetAccessibleText();
}

void QtLabel::NameAfter(QtLabel& caption) {
  caption.label_->setBuddy(label_);
  accessible_name_ = caption.Caption();
  SetAccessibleText();
}

void QtLabel::SetAccessibleText() {
  const QString text = QString::fromStdString(caption_);
  if (!accessible_name_.empty()) {
    label_->setAccessibleName(QString::fromStdString(accessible_name_));
    label_->setAccessibleDescription(text);
  } else {
    // What the window shows, and nothing while it shows nothing: a screen reader that read the
    // control's name ("lblDemo") would say what no player ever sees.
    label_->setAccessibleName(text);
  }
}

// A left-aligned label one line high whose caption does not fit widens to the right, as far as
// the window reaches, rather than wrapping its last words out of sight.
void QtLabel::FitOneLineCaption() {
  if (align_ != Align::Left || label_->parentWidget() == nullptr) return;
  const QFontMetrics metrics(label_->font());
  if (place_.height >= 2 * metrics.lineSpacing()) return;
  const int frame = 2 * label_->frameWidth();
  const int needed = metrics.horizontalAdvance(label_->text()) + frame + 1;
  const int room = label_->parentWidget()->width() - place_.left;
  const int width = std::max(place_.width, std::min(needed, room));
  label_->setGeometry(place_.left, place_.top, width, place_.height);
}

void QtLabel::ShowFocus(bool focused) {
  QFont font = label_->font();
  font.setUnderline(focused);
  label_->setFont(font);
}

bool QtLabel::eventFilter(QObject* watched, QEvent* event) {
  if (watched != label_) return false;
  switch (event->type()) {
    case QEvent::MouseButtonRelease: {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && label_->rect().contains(mouse->position().toPoint()))
        RaiseClick();
      return false;
    }
    case QEvent::KeyPress:
      // Taken here, so that Enter on the link does not press the dialog's default button too.
      if (link_ && IsPressKey(static_cast<QKeyEvent*>(event)->key())) {
        RaiseClick();
        return true;
      }
      return false;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      if (link_) ShowFocus(event->type() == QEvent::FocusIn);
      return false;
    default:
      return false;
  }
}

}  // namespace forms::qt
