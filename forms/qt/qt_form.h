// One window built from a FormLayout: a main window with a menu bar when the layout has menus,
// otherwise a dialog. It previews the arrow keys for the game, whatever control has focus.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "forms/forms.h"
#include "forms/qt/qt_button.h"
#include "forms/qt/qt_label.h"
#include "forms/qt/qt_menu_entry.h"
#include "forms/qt/qt_picture_box.h"

class QMainWindow;

namespace forms::qt {

// Thrown when the game names a control its form does not have.
class NoSuchControl : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class QtForm final : public QObject, public Form {
 public:
  QtForm(const FormLayout& layout, QtForm* owner);
  ~QtForm() override;

  QtLabel& GetLabel(std::string_view name) override;
  QtPictureBox& GetPicture(std::string_view name) override;
  QtMenuEntry& GetMenuEntry(std::string_view name) override;
  QtButton& GetButton(std::string_view name) override;

  void Show() override;
  void ShowModal() override;
  void Hide() override;
  bool Visible() const override;
  void Close() override;

  // The top-level window; the area the controls sit in lies under its menu bar, if any.
  QWidget* Window() const { return window_; }
  QWidget* ClientArea() const { return client_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  template <typename T>
  static T& Find(std::map<std::string, std::unique_ptr<T>, std::less<>>& controls,
                 std::string_view name);

  QMainWindow* BuildMainWindow(Qt::WindowFlags flags);
  void BuildControls();
  bool IsInWindow(QObject* object) const;
  void PlaceOnOwner();

  FormLayout layout_;
  QPointer<QWidget> owner_window_;
  // The owner may delete our window with its own; QPointer notices.
  QPointer<QWidget> window_;
  QWidget* client_ = nullptr;
  std::map<std::string, std::unique_ptr<QtLabel>, std::less<>> labels_;
  std::map<std::string, std::unique_ptr<QtPictureBox>, std::less<>> pictures_;
  std::map<std::string, std::unique_ptr<QtMenuEntry>, std::less<>> menu_entries_;
  std::map<std::string, std::unique_ptr<QtButton>, std::less<>> buttons_;
};

}  // namespace forms::qt
