// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/qt_form.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QIcon>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QWindow>

#include "forms/qt/font_convert.h"
#include "forms/qt/frame_menu.h"
#include "forms/qt/hide_after_frame.h"
#include "forms/qt/image_widget.h"
#include "forms/qt/life/display.h"
#include "forms/qt/life/program_exit.h"
#include "forms/qt/modal_return.h"

namespace forms::qt {
namespace {

QString ToQString(const std::string& text) {
  return QString::fromStdString(text);
}

Qt::WindowFlags FlagsFor(const FormLayout& layout, bool dialog) {
  Qt::WindowFlags flags = dialog ? Qt::Dialog : Qt::Window;
  // Title only, then whichever boxes the form asks for.
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (layout.control_box) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (layout.min_button) flags |= Qt::WindowMinimizeButtonHint;
    if (layout.max_button) flags |= Qt::WindowMaximizeButtonHint;
  }
  return flags;
}

// The window icon, read from its pictures only when a size is asked for and kept by none: the
// desktop keeps its own copy of what it is sent, so decoded copies here would only hold heap.
class PngIconEngine final : public QIconEngine {
 public:
  // The files by their square size, smallest first.
  explicit PngIconEngine(QList<std::pair<int, QString>> files) : files_(std::move(files)) {}

  QIconEngine* clone() const override { return new PngIconEngine(files_); }
  QString key() const override { return QStringLiteral("PngIconEngine"); }
  bool isNull() override { return files_.isEmpty(); }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
    QList<QSize> sizes;
    for (const auto& [size, path] : files_) sizes.append(QSize(size, size));
    return sizes;
  }

  // As a pixmap icon does: the nearest picture no smaller than asked, scaled down to fit, or the
  // largest when none is that large.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    if (files_.isEmpty()) return {};
    const int side = Best(size).first;
    return QSize(side, side).scaled(size.boundedTo(QSize(side, side)), Qt::KeepAspectRatio);
  }

  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    if (files_.isEmpty() || size.isEmpty()) return {};
    QImage image = ReadPng(Best(size).second);
    const QSize fit = actualSize(size, mode, state);
    if (!image.isNull() && image.size() != fit)
      image = image.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(std::move(image));
  }

  // As a pixmap icon paints, in device pixels: Qt's own window frame draws the icon this way.
  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const QPaintDevice* device = painter->device();
    const qreal ratio = device ? device->devicePixelRatio() : qApp->devicePixelRatio();
    painter->drawPixmap(rect, pixmap(rect.size() * ratio, mode, state));
  }

 private:
  const std::pair<int, QString>& Best(const QSize& size) const {
    const int wanted = std::max(size.width(), size.height());
    for (const auto& file : files_)
      if (file.first >= wanted) return file;
    return files_.back();
  }

  QList<std::pair<int, QString>> files_;
};

QIcon LoadIcon(const std::string& base_name) {
  if (base_name.empty()) return {};
  constexpr std::array kSizes = {16, 24, 32, 48, 64, 128, 256};
  QList<std::pair<int, QString>> files;
  for (int size : kSizes) {
    QString path = QStringLiteral(":/assets/icons/%1-%2.png").arg(ToQString(base_name)).arg(size);
    if (QFile::exists(path)) files.append({size, std::move(path)});
  }
  if (files.isEmpty()) return {};
  return QIcon(new PngIconEngine(std::move(files)));
}

ImageWidget* BuildImage(const ImageLayout& layout, QWidget* parent) {
  // A missing resource gives a null image, which leaves the place blank.
  auto* image =
      new ImageWidget(ReadPng(QStringLiteral(":/assets/") + ToQString(layout.resource)), parent);
  image->setObjectName(ToQString(layout.name));
  image->setAccessibleName(ToQString(layout.shows.empty() ? layout.name : layout.shows));
  image->setGeometry(layout.place.left, layout.place.top, layout.place.width, layout.place.height);
  return image;
}

// A form without menus: a dialog that only the game can close. Escape ends up in reject(), which
// does nothing. A close request, from a close button the desktop draws although the form asks
// for none (KWin 5.27 does, with Qt 6.4), presses the default button as Enter does, so that the
// game hides the dialog as it would for OK: a close button that did nothing would look broken.
class FormDialog final : public QDialog {
 public:
  FormDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

  void reject() override {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();  // the game decides whether the dialog goes
    for (auto* button : findChildren<QPushButton*>())
      if (button->isDefault() && button->isEnabled()) {
        button->click();
        return;
      }
  }
};

// A level line one pixel high, from its start point up to, not including, its end point, as a
// picture box draws a line; the game's windows draw no other kind.
class LineWidget final : public QWidget {
 public:
  LineWidget(const LineLayout& layout, QWidget* parent) : QWidget(parent) {
    if (layout.y1 != layout.y2) throw std::logic_error("only level lines are drawn");
    // Drawn leftward, the end point left out is the left one.
    const int left = layout.x1 <= layout.x2 ? layout.x1 : layout.x2 + 1;
    setObjectName(ToQString(layout.name));
    setGeometry(left, layout.y1, std::abs(layout.x2 - layout.x1), 1);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), palette().color(QPalette::WindowText));
  }
};

// An arrow key as the form's key handler receives it: key code 37 to 40 and the shift bits.
struct KeyDown {
  int key_code = 0;
  int shift = 0;
};

// Empty for every key but the four arrows.
std::optional<KeyDown> ArrowKeyDown(int qt_key, Qt::KeyboardModifiers modifiers) {
  int key_code = 0;
  switch (qt_key) {
    case Qt::Key_Left:
      key_code = kKeyLeft;
      break;
    case Qt::Key_Up:
      key_code = kKeyUp;
      break;
    case Qt::Key_Right:
      key_code = kKeyRight;
      break;
    case Qt::Key_Down:
      key_code = kKeyDown;
      break;
    default:
      return std::nullopt;
  }
  int shift = 0;
  if (modifiers.testFlag(Qt::ShiftModifier)) shift |= kShiftMask;
  if (modifiers.testFlag(Qt::ControlModifier)) shift |= kCtrlMask;
  if (modifiers.testFlag(Qt::AltModifier)) shift |= kAltMask;
  return KeyDown{key_code, shift};
}

}  // namespace

QtForm::QtForm(const FormLayout& layout, QtForm* owner, const ProgramExit* exit)
    : layout_(layout), exit_(exit), owner_window_(owner != nullptr ? owner->Window() : nullptr) {
  const bool dialog = layout_.menus.empty();
  const Qt::WindowFlags flags = FlagsFor(layout_, dialog);
  if (dialog) {
    auto* form_dialog = new FormDialog(owner_window_, flags);
    form_dialog->setFixedSize(layout_.client_width, layout_.client_height);
    window_ = form_dialog;
    client_ = form_dialog;
  } else {
    window_ = BuildMainWindow(flags);
  }
  window_->setObjectName(ToQString(layout_.name));
  window_->setWindowTitle(ToQString(layout_.caption));
  window_->setAccessibleName(ToQString(layout_.caption));
  const QIcon icon = LoadIcon(layout_.icon);
  if (!icon.isNull()) window_->setWindowIcon(icon);
  // The controls inherit the form's standard font; a main window's menu bar keeps the desktop's.
  client_->setFont(ToFont(layout_.font, client_->font()));
  BuildControls();
  qApp->installEventFilter(this);
}

QtForm::~QtForm() {
  qApp->removeEventFilter(this);
  delete window_.data();
}

QMainWindow* QtForm::BuildMainWindow(Qt::WindowFlags flags) {
  auto* main = new QMainWindow(nullptr, flags);
  client_ = new QWidget(main);
  client_->setFixedSize(layout_.client_width, layout_.client_height);
  main->setCentralWidget(client_);
  for (const MenuLayout& menu_layout : layout_.menus) {
    auto* menu = new FrameMenu(ToQString(menu_layout.caption), main->menuBar(), OnWayland());
    main->menuBar()->addMenu(menu);
    menu->setObjectName(ToQString(menu_layout.name));
    menu->setAccessibleName(ToQString(menu_layout.caption).remove(QLatin1Char('&')));
    for (const MenuEntryLayout& entry : menu_layout.entries) {
      if (entry.caption == "-")
        menu->addSeparator()->setObjectName(ToQString(entry.name));
      else
        menu_entries_.Add(entry.name, std::make_unique<QtMenuEntry>(entry, menu));
    }
  }
  // The window takes the size of menu bar plus client area and keeps it.
  main->layout()->setSizeConstraint(QLayout::SetFixedSize);
  return main;
}

void QtForm::BuildControls() {
  // The tab order is the order of making: the buttons come before the links, so that a dialog
  // opens with its button focused.
  for (const ButtonLayout& button : layout_.buttons)
    buttons_.Add(button.name, std::make_unique<QtButton>(button, client_));
  for (const LabelLayout& label : layout_.labels)
    labels_.Add(label.name, std::make_unique<QtLabel>(label, client_));
  for (const LabelLayout& label : layout_.labels)
    if (!label.buddy.empty()) labels_[label.buddy].NameAfter(labels_[label.name]);
  for (const PictureLayout& picture : layout_.pictures)
    pictures_.Add(picture.name, std::make_unique<QtPictureBox>(picture, client_));
  for (const ImageLayout& image : layout_.images) BuildImage(image, client_);
  for (const LineLayout& line : layout_.lines) new LineWidget(line, client_);
}

QtLabel& QtForm::GetLabel(std::string_view name) {
  return labels_[name];
}
QtPictureBox& QtForm::GetPicture(std::string_view name) {
  return pictures_[name];
}
QtMenuEntry& QtForm::GetMenuEntry(std::string_view name) {
  return menu_entries_[name];
}
QtButton& QtForm::GetButton(std::string_view name) {
  return buttons_[name];
}

void QtForm::PlaceOnOwner() {
  if (layout_.start_position != StartPosition::CenterOwner || owner_window_ == nullptr) return;
  // A created window knows its frame, so the frame and not just the client area gets centred.
  window_->winId();
  const QRect owner = owner_window_->frameGeometry();
  const QSize size = window_->frameGeometry().size();
  window_->move(owner.center() - QPoint(size.width() / 2, size.height() / 2));
}

void QtForm::Show() {
  PlaceOnOwner();
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void QtForm::ShowModal() {
  auto* dialog = qobject_cast<QDialog*>(window_.data());
  // A form with menus is a main window; the game shows only its dialogs modally.
  if (dialog == nullptr) throw std::logic_error("only a form without menus can be shown modally");
  if (exit_ != nullptr) exit_->ThrowIfRequested();
  PlaceOnOwner();
  // It opens with its default button focused, wherever the keyboard was when it last closed (the
  // desktop's close button closes it from the link too): Enter at once presses OK.
  for (auto* button : dialog->findChildren<QPushButton*>())
    if (button->isDefault()) {
      button->setFocus(Qt::OtherFocusReason);
      break;
    }
  ModalReturn returns_with_owner(dialog, owner_window_);
  // Returns when Hide() hides the dialog; Qt's own modal loop copes with the form going away.
  returns_with_owner.Exec([this] { return exit_ != nullptr && exit_->Requested(); });
  // The program's end hid the dialog and left its loop.
  if (exit_ != nullptr) exit_->ThrowIfRequested();
}

void QtForm::Hide() {
  HideAfterFrame(window_, [window = window_] {
    if (window) window->hide();
  });
}

bool QtForm::Visible() const {
  return window_ && window_->isVisible();
}

void QtForm::Close() {
  if (auto* dialog = qobject_cast<QDialog*>(window_.data()))
    dialog->done(QDialog::Rejected);  // close() would land in the reject() that ignores it
  else
    window_->close();
}

bool QtForm::IsInWindow(QObject* object) const {
  if (window_ == nullptr) return false;
  if (auto* widget = qobject_cast<QWidget*>(object)) return widget->window() == window_;
  if (auto* window = qobject_cast<QWindow*>(object)) return window == window_->windowHandle();
  return false;
}

bool QtForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !IsInWindow(watched)) return false;
  // A modal box or dialog, or an open popup menu, keeps its keys.
  if (QApplication::activeModalWidget() != nullptr || QApplication::activePopupWidget() != nullptr)
    return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  const std::optional<KeyDown> arrow = ArrowKeyDown(key->key(), key->modifiers());
  if (!arrow) return false;
  RaiseKeyDown(arrow->key_code, arrow->shift);
  // Swallowed, so neither the focused control nor an active menu bar acts on it as well.
  event->accept();
  return true;
}

}  // namespace forms::qt
