// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/life/environment_loan.h"

#include <algorithm>

#include <QtGlobal>

namespace forms::qt::life {

// Through Qt's own calls, which hold the lock its other threads take to read the environment.
void EnvironmentLoan::Lend(const char* variable, const QByteArray& value) {
  // Compares the name's text, not the pointer. For a variable that was unset, lending 1 and then 2
  // keeps one loan holding nullopt, so GiveBack unsets it.
  const bool lent = std::any_of(loans_.begin(), loans_.end(),
                                [variable](const Loan& loan) { return loan.variable == variable; });
  if (!lent)
    loans_.push_back({variable, qEnvironmentVariableIsSet(variable)
                                    ? std::optional<QByteArray>(qgetenv(variable))
                                    : std::nullopt});
  qputenv(variable, value);
}

void EnvironmentLoan::LendUnlessSet(const char* variable, const QByteArray& value) {
  // A variable set to an empty value counts as set and is left alone.
  if (!qEnvironmentVariableIsSet(variable)) Lend(variable, value);
}

void EnvironmentLoan::GiveBack() {
  for (auto loan = loans_.rbegin(); loan != loans_.rend(); ++loan) {
    if (loan->before)
      qputenv(loan->variable.c_str(), *loan->before);
    else
      qunsetenv(loan->variable.c_str());
  }
  // With the list empty, a second call changes nothing, and a later Lend remembers afresh.
  loans_.clear();
}

}  // namespace forms::qt::life
