// SPDX-License-Identifier: GPL-3.0-or-later
// What the start lends Qt through the environment: a few variables that Qt reads once, as the
// display opens or as the first window is made (the zoom's scale factor, the X11 frames over the
// socket, the frame left to a Wayland compositor), and that a program the game starts (the mail
// handler) must not inherit. Every variable lent remembers what was there, and one call puts them
// all back.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>

namespace forms::qt::life {

class EnvironmentLoan final {
 public:
  EnvironmentLoan() = default;
  EnvironmentLoan(const EnvironmentLoan&) = delete;
  EnvironmentLoan& operator=(const EnvironmentLoan&) = delete;

  // Sets the variable, remembering the value it had or that it had none. Lent twice, the value
  // given back is still the one from before the first loan.
  void Lend(const char* variable, const QByteArray& value);
  // Lends it only where it is not set: a value the user set is theirs, and Qt reads that one.
  void LendUnlessSet(const char* variable, const QByteArray& value);
  // Puts every variable back as it was before its first loan, the last lent first.
  void GiveBack();

 private:
  struct Loan {
    std::string variable;
    std::optional<QByteArray> before;  // nullopt: it was not set
  };
  std::vector<Loan> loans_;
};

}  // namespace forms::qt::life
