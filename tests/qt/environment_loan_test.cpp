// SPDX-License-Identifier: GPL-3.0-or-later
// What the start lends Qt through the environment comes back exactly as the user had it: unset,
// empty or with a value, after any number of loans, and a value the user set is never lent over
// where only a missing one is to be filled.
#include <gtest/gtest.h>

#include <optional>

#include <QByteArray>
#include <QtGlobal>

#include "forms/qt/life/environment_loan.h"

namespace forms::qt::life {
namespace {

constexpr char kA[] = "QUENDA_LOAN_TEST_A";
constexpr char kB[] = "QUENDA_LOAN_TEST_B";

std::optional<QByteArray> Value(const char* variable) {
  if (!qEnvironmentVariableIsSet(variable)) return std::nullopt;
  return qgetenv(variable);
}

void Set(const char* variable, const std::optional<QByteArray>& value) {
  if (value)
    qputenv(variable, *value);
  else
    qunsetenv(variable);
}

class Loan : public ::testing::TestWithParam<std::optional<QByteArray>> {
 protected:
  void TearDown() override {
    qunsetenv(kA);
    qunsetenv(kB);
  }
};

TEST_P(Loan, EveryVariableComesBackAsTheUserHadIt) {
  Set(kA, GetParam());
  Set(kB, GetParam());
  EnvironmentLoan loan;
  loan.Lend(kA, "2");
  loan.Lend(kA, "3");  // lent again: the value given back is still the user's
  loan.Lend(kB, "1");
  EXPECT_EQ(Value(kA), QByteArray("3"));
  EXPECT_EQ(Value(kB), QByteArray("1"));
  loan.GiveBack();
  EXPECT_EQ(Value(kA), GetParam());
  EXPECT_EQ(Value(kB), GetParam());
  // A second giving back has nothing left to give: it leaves a later change of the user's alone.
  qputenv(kA, "user");
  loan.GiveBack();
  EXPECT_EQ(Value(kA), QByteArray("user"));
}

TEST_P(Loan, UnlessSetLeavesTheUsersValueAndFillsOnlyAMissingOne) {
  Set(kA, GetParam());
  EnvironmentLoan loan;
  loan.LendUnlessSet(kA, "1");
  EXPECT_EQ(Value(kA), GetParam() ? GetParam() : QByteArray("1"));
  loan.GiveBack();
  EXPECT_EQ(Value(kA), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Before, Loan,
                         ::testing::Values(std::nullopt, QByteArray(""), QByteArray("1.5")),
                         [](const ::testing::TestParamInfo<std::optional<QByteArray>>& test) {
                           if (!test.param) return "Unset";
                           return test.param->isEmpty() ? "Empty" : "Set";
                         });

}  // namespace
}  // namespace forms::qt::life
