// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/qt_runtime.h"

#include <chrono>
#include <memory>
#include <thread>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QMessageBox>

#include "forms/qt/font_convert.h"
#include "forms/qt/hide_after_frame.h"
#include "forms/qt/lean_style.h"
#include "forms/qt/life/program_exit.h"
#include "forms/qt/life/signals.h"
#include "forms/qt/link_url.h"
#include "forms/qt/modal_return.h"
#include "forms/qt/qt_form.h"
#include "forms/qt/qt_timer.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace forms::qt {
namespace {

std::uint64_t SystemClockTicks() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

QWidget* WindowOf(Form& form) {
  auto* qt_form = dynamic_cast<QtForm*>(&form);
  return qt_form != nullptr ? qt_form->Window() : nullptr;
}

// A Yes/No box that leaves the screen after its last frame (see HideAfterFrame): every answer, a
// button, Escape, its letter or the title bar's close, comes through done(), which waits before
// it lets Qt close the box (Qt 6.4 closes a dialog's platform window at once in done()). A button
// would otherwise answer by a private slot that closes the box without done(). The first answer
// counts.
class YesNoBox final : public QMessageBox {
 public:
  YesNoBox(const QString& title, const QString& text, QWidget* parent)
      : QMessageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No,
                    parent) {
    auto* buttons = findChild<QDialogButtonBox*>();
    if (buttons != nullptr && QObject::disconnect(buttons, SIGNAL(clicked(QAbstractButton*)), this,
                                                  SLOT(_q_buttonClicked(QAbstractButton*))))
      connect(buttons, &QDialogButtonBox::clicked, this,
              [this](QAbstractButton* button) { done(standardButton(button)); });
  }

  void done(int result) override {
    if (answering_) return;  // the first answer counts
    answering_ = true;
    HideAfterFrame(this, [this, result] { QMessageBox::done(result); });
  }

 private:
  bool answering_ = false;
};

}  // namespace

QtRuntime::QtRuntime() : random_(&SystemClockTicks), exit_(std::make_unique<ProgramExit>()) {
#if defined(__SANITIZE_ADDRESS__)
  {
    // fontconfig links its parsed configuration by offsets, which the leak check on the way out
    // cannot follow while the font database is alive, so it is loaded with the check looking
    // away; a report it would cause costs the check a symbolizer run of 150 ms at every exit.
    const __lsan::ScopedDisabler loading_fontconfig;
    QFontDatabase::families();
  }
#endif
  InstallFontSubstitutes();
  InstallLeanStyle();
  // Asking a dialog for its window handle would otherwise turn every child widget of its owner
  // into a native window of its own, for good.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
}

QtRuntime::~QtRuntime() = default;

std::unique_ptr<Form> QtRuntime::CreateForm(const FormLayout& layout, Form* owner) {
  auto form = std::make_unique<QtForm>(layout, dynamic_cast<QtForm*>(owner), exit_.get());
  // The first form is the game window: closing it ends the program.
  if (!has_first_form_ && owner == nullptr) {
    has_first_form_ = true;
    exit_->WatchMainWindow(form->Window());
  }
  return form;
}

std::unique_ptr<Timer> QtRuntime::CreateTimer(int interval_ms) {
  return std::make_unique<QtTimer>(interval_ms);
}

Answer QtRuntime::AskYesNo(Form& owner, const std::string& prompt, const std::string& title) {
  const QString text =
      QString::fromStdString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  auto box = std::make_unique<YesNoBox>(QString::fromStdString(title), text, WindowOf(owner));
  box->setTextFormat(Qt::PlainText);
  box->setDefaultButton(QMessageBox::Yes);
  box->setAccessibleName(QString::fromStdString(title));
  exit_->ThrowIfRequested();
  ModalReturn returns_with_owner(box.get(), WindowOf(owner));
  const int answer = returns_with_owner.Exec([this] { return exit_->Requested(); });
  if (exit_->Requested()) {
    // Ended while open: the box gives no answer and stays, owned by its window, until the
    // process leaves; on Wayland, taking it down now would race the event thread of Qt 6.4's
    // platform (hide_after_frame.h).
    if (box->parent() != nullptr) (void)box.release();
    exit_->ThrowIfRequested();
  }
  return answer == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void QtRuntime::Sleep(int milliseconds) {
  // The thread is about to block, as the event loop does before it waits: whoever sends what is
  // queued for the display at that moment sends it now. Qt 6.4's Wayland platform keeps a frame the
  // backing store has committed in its connection's buffer until then, so without this a row
  // flash painted by Refresh would never reach the screen while the thread sleeps.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    Q_EMIT dispatcher->aboutToBlock();
  // A real pause of the GUI thread: events that arrive meanwhile wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void QtRuntime::EndOnSignals() {
  if (!signal_exit_) signal_exit_ = std::make_unique<SignalExit>([this] { exit_->Request(); });
}

bool QtRuntime::Ending() const {
  return exit_->Requested();
}

void QtRuntime::OpenLink(const std::string& link) {
  QDesktopServices::openUrl(LinkUrl(link));
}

}  // namespace forms::qt
