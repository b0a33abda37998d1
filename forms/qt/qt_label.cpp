#include "forms/qt/qt_label.h"

#include <QEvent>
#include <QMouseEvent>

#include "forms/qt/color_convert.h"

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

QFont ToFont(const FontSpec& spec, QFont font) {
  if (!spec.family.empty()) {
    font.setFamily(QString::fromStdString(spec.family));
    // A family the machine lacks falls back to the nearest sans face.
    font.setStyleHint(QFont::SansSerif);
  }
  if (spec.points > 0.0) font.setPointSizeF(spec.points);
  font.setBold(spec.bold);
  font.setUnderline(spec.underline);
  return font;
}

}  // namespace

QtLabel::QtLabel(const LabelSpec& spec, QWidget* parent)
    : name_(spec.name), label_(new QLabel(parent)) {
  label_->setObjectName(QString::fromStdString(spec.name));
  label_->setGeometry(spec.place.left, spec.place.top, spec.place.width, spec.place.height);
  label_->setTextFormat(Qt::PlainText);
  label_->setWordWrap(true);
  label_->setAlignment(ToAlignment(spec.align));
  label_->setFocusPolicy(Qt::NoFocus);
  if (spec.border) label_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label_->setFont(ToFont(spec.font, label_->font()));
  if (spec.fore_color) {
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText, ToQColor(*spec.fore_color));
    label_->setPalette(palette);
  }
  if (spec.link) label_->setCursor(Qt::PointingHandCursor);
  label_->installEventFilter(this);
  SetCaption(spec.caption);
}

void QtLabel::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  const QString text = QString::fromStdString(caption_);
  label_->setText(text);
  label_->setAccessibleName(text.isEmpty() ? QString::fromStdString(name_) : text);
}

bool QtLabel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == label_ && event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton && label_->rect().contains(mouse->position().toPoint()))
      RaiseClick();
  }
  return false;
}

}  // namespace forms::qt
