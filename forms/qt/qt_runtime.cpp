// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/qt_runtime.h"

#include <chrono>
#include <thread>

#include <QDesktopServices>
#include <QMessageBox>

#include "forms/qt/font_convert.h"
#include "forms/qt/link_url.h"
#include "forms/qt/qt_form.h"
#include "forms/qt/qt_timer.h"

namespace forms::qt {
namespace {

std::uint64_t SystemClockTicks() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

QWidget* WindowOf(Form& form) {
  auto* qt_form = dynamic_cast<QtForm*>(&form);
  return qt_form != nullptr ? qt_form->Window() : nullptr;
}

}  // namespace

QtRuntime::QtRuntime() : random_(&SystemClockTicks) {
  InstallFontSubstitutes();
}

std::unique_ptr<Form> QtRuntime::CreateForm(const FormLayout& layout, Form* owner) {
  return std::make_unique<QtForm>(layout, dynamic_cast<QtForm*>(owner));
}

std::unique_ptr<Timer> QtRuntime::CreateTimer(int interval_ms) {
  return std::make_unique<QtTimer>(interval_ms);
}

Answer QtRuntime::AskYesNo(Form& owner, const std::string& prompt, const std::string& title) {
  const QString text =
      QString::fromStdString(prompt).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(QMessageBox::Question, QString::fromStdString(title), text,
                  QMessageBox::Yes | QMessageBox::No, WindowOf(owner));
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Yes);
  box.setAccessibleName(QString::fromStdString(title));
  return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void QtRuntime::Sleep(int milliseconds) {
  // A real pause of the GUI thread: events that arrive meanwhile wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void QtRuntime::OpenLink(const std::string& link) {
  QDesktopServices::openUrl(LinkUrl(link));
}

}  // namespace forms::qt
