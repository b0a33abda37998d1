// SPDX-License-Identifier: GPL-3.0-or-later
// --zoom: a valid factor multiplies the scale factor of the display about to open, on top of one
// the user set; reading the command line changes nothing in the environment (the start lends the
// factor and gives it back); an invalid factor ends the program with the usage code.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <QByteArray>
#include <QtGlobal>

#include "app/command_line.h"

namespace app {
namespace {

CommandLine Read(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "quenda-stapelo");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return ReadCommandLine(static_cast<int>(arguments.size()), argv.data());
}

struct ZoomCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* before;  // QT_SCALE_FACTOR as the user left it; nullptr for unset
  std::optional<int> exit_code;
  const char* opening;  // QT_SCALE_FACTOR for the display to open with; nullptr: left alone
};

void PrintTo(const ZoomCase& c, std::ostream* os) {
  *os << c.name;
}

class Zoom : public ::testing::TestWithParam<ZoomCase> {
 protected:
  void TearDown() override { qunsetenv(kScaleVariable); }
};

TEST_P(Zoom, GivesTheScaleForTheDisplayAndLeavesTheEnvironmentAlone) {
  const ZoomCase& c = GetParam();
  if (c.before != nullptr)
    qputenv(kScaleVariable, c.before);
  else
    qunsetenv(kScaleVariable);
  const CommandLine command_line = Read(c.arguments);
  EXPECT_EQ(command_line.exit_code, c.exit_code);
  if (c.before != nullptr)
    EXPECT_EQ(qgetenv(kScaleVariable), QByteArray(c.before));
  else
    EXPECT_FALSE(qEnvironmentVariableIsSet(kScaleVariable));
  if (command_line.exit_code) return;
  const std::optional<QByteArray> scale = ZoomedScaleFactor(command_line.zoom);
  if (c.opening != nullptr) {
    ASSERT_TRUE(scale.has_value());
    EXPECT_EQ(*scale, QByteArray(c.opening));
  } else {
    EXPECT_FALSE(scale.has_value()) << scale->constData();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Factors, Zoom,
    ::testing::Values(
        ZoomCase{"Two", {"--zoom", "2"}, nullptr, std::nullopt, "2"},
        ZoomCase{"OneAndAQuarter", {"--zoom=1.25"}, nullptr, std::nullopt, "1.25"},
        ZoomCase{"FourIsTheLargest", {"--zoom", "4"}, nullptr, std::nullopt, "4"},
        ZoomCase{"OnTopOfTheUsersFactor", {"--zoom", "2"}, "1.5", std::nullopt, "3"},
        ZoomCase{"OneChangesNothing", {"--zoom", "1"}, "1.5", std::nullopt, nullptr},
        ZoomCase{"NoZoomKeepsTheUsersFactor", {}, "1.5", std::nullopt, nullptr},
        ZoomCase{"AboveFourIsRefused", {"--zoom", "4.5"}, "1.5", kExitUsage, nullptr},
        ZoomCase{"BelowOneIsRefused", {"--zoom", "0.5"}, nullptr, kExitUsage, nullptr},
        ZoomCase{"TextIsRefused", {"--zoom", "large"}, nullptr, kExitUsage, nullptr},
        ZoomCase{"TwiceTheLastCounts", {"--zoom", "2", "--zoom=3"}, nullptr, std::nullopt, "3"},
        ZoomCase{"TwiceABadFirstIsRefused",
                 {"--zoom", "5", "--zoom", "2"},
                 nullptr,
                 kExitUsage,
                 nullptr}),
    [](const ::testing::TestParamInfo<ZoomCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace app
