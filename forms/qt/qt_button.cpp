#include "forms/qt/qt_button.h"

namespace forms::qt {

QtButton::QtButton(const ButtonSpec& spec, QWidget* parent)
    : button_(new QPushButton(QString::fromStdString(spec.caption), parent)) {
  button_->setObjectName(QString::fromStdString(spec.name));
  button_->setAccessibleName(QString::fromStdString(spec.caption));
  button_->setGeometry(spec.place.left, spec.place.top, spec.place.width, spec.place.height);
  button_->setFocusPolicy(Qt::StrongFocus);
  button_->setAutoDefault(spec.is_default);
  button_->setDefault(spec.is_default);
  connect(button_, &QPushButton::clicked, this, &QtButton::OnClicked);
}

}  // namespace forms::qt
