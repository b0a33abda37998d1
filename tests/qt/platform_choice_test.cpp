// SPDX-License-Identifier: GPL-3.0-or-later
// The window system the game asks Qt for: XWayland on GNOME's Wayland session when an X display
// is there, nothing added anywhere else, and the user's own choice always wins. And where Qt
// looked, as the line of a start that found no window system names it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "forms/qt/life/platform_choice.h"

namespace forms::qt::life {
namespace {

// Two tables of cases drive two parameterised tests: one checks the arguments that
// PlatformArguments adds to a command line, the other the wording that WhereQtLooks returns. A
// case carries a made-up environment and the user's arguments, so the process's own variables play
// no part in the inputs. Both test bodies put a program name in front of those arguments, call the
// function once and compare the result with the case. Qt tries a platform list in order, so the
// value in kXcb means X11 first and Wayland if that fails.
const std::vector<std::string> kXcb = {"-platform", "xcb;wayland"};
const std::vector<std::string> kNothing = {};

struct ChoiceCase {
  const char* name;
  PlatformEnvironment environment;
  std::vector<std::string> arguments;  // after the program's name
  // Only the additions, not the merged command line: OtherOptionsKept passes four arguments of its
  // own and still expects just the two of kXcb.
  std::vector<std::string> added;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ChoiceCase; without it a failure would print the struct as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << c.name;
}

// What GNOME's Wayland session sets, for the cases to vary.
constexpr PlatformEnvironment kGnomeWayland = {"GNOME", "wayland", "wayland-0", ":0", nullptr};

// The environment comes in by value, so the caller's stays as it was and one base serves many
// cases. The member pointer picks the single field to replace.
PlatformEnvironment With(PlatformEnvironment environment, const char* PlatformEnvironment::*field,
                         const char* value) {
  environment.*field = value;
  return environment;
}

using E = PlatformEnvironment;
// Near misses matter here. "ubuntu:GNOME" counts and "NotGNOME" does not, so a list entry has to
// match whole, though in any case of letters. Either wayland_display or the session type is enough
// to show a Wayland session. "-platformtheme" shares a prefix with "-platform" but is no choice of
// platform, while "--platform" and "-platform=wayland" are.
const ChoiceCase kChoiceCases[] = {
    {"GnomeWaylandWithAnXDisplay", kGnomeWayland, {}, kXcb},
    {"DesktopListThatHoldsGnome",
     With(kGnomeWayland, &E::current_desktop, "ubuntu:GNOME"),
     {},
     kXcb},
    {"GnomeInLowerCase", With(kGnomeWayland, &E::current_desktop, "gnome"), {}, kXcb},
    {"WaylandSessionTypeWithoutWaylandDisplay",
     With(kGnomeWayland, &E::wayland_display, nullptr),
     {},
     kXcb},
    {"WaylandDisplayWithoutSessionType", With(kGnomeWayland, &E::session_type, nullptr), {}, kXcb},
    {"EmptyQtPlatformIsNoChoice", With(kGnomeWayland, &E::qt_platform, ""), {}, kXcb},
    {"OtherOptionsKept", kGnomeWayland, {"--zoom", "2", "-platformtheme", "gtk3"}, kXcb},
    {"GnomeOnX11", {"GNOME", "x11", nullptr, ":0", nullptr}, {}, kNothing},
    {"GnomeWaylandWithoutXDisplay", With(kGnomeWayland, &E::display, nullptr), {}, kNothing},
    {"GnomeWaylandWithEmptyXDisplay", With(kGnomeWayland, &E::display, ""), {}, kNothing},
    {"PlasmaWayland", With(kGnomeWayland, &E::current_desktop, "KDE"), {}, kNothing},
    {"DesktopNameThatOnlyContainsGnome",
     With(kGnomeWayland, &E::current_desktop, "NotGNOME"),
     {},
     kNothing},
    {"NoDesktop", With(kGnomeWayland, &E::current_desktop, nullptr), {}, kNothing},
    {"QtPlatformVariable", With(kGnomeWayland, &E::qt_platform, "wayland"), {}, kNothing},
    {"PlatformOption", kGnomeWayland, {"-platform", "wayland"}, kNothing},
    {"PlatformOptionWithTwoDashes", kGnomeWayland, {"--platform", "wayland"}, kNothing},
    {"PlatformOptionWithItsValueJoined",
     kGnomeWayland,
     {"--zoom", "2", "-platform=wayland"},
     kNothing},
};

class Choice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(Choice, AddsXcbOnlyOnGnomesWaylandSessionWithoutTheUsersChoice) {
  const ChoiceCase& c = GetParam();
  // Stands in for argv[0], so the case's arguments start at index 1 as on a real command line.
  std::vector<std::string> strings = {"quenda-stapelo"};
  strings.insert(strings.end(), c.arguments.begin(), c.arguments.end());
  EXPECT_EQ(PlatformArguments(c.environment, strings), c.added);
}

INSTANTIATE_TEST_SUITE_P(Cases, Choice, ::testing::ValuesIn(kChoiceCases),
                         [](const ::testing::TestParamInfo<ChoiceCase>& test) {
                           // GoogleTest accepts only letters, digits and underscores here, and the
                           // names must be unique within the suite.
                           return std::string(test.param.name);
                         });

struct WhereCase {
  const char* name;
  PlatformEnvironment environment;
  std::vector<std::string> arguments;  // after the program's name
  const char* where;
};

void PrintTo(const WhereCase& c, std::ostream* os) {
  *os << c.name;
}

// The cases fix an order of precedence: "-platform" beats qt_platform, "-display" beats the
// display variable, and X11 comes before Wayland when both are set. A platform's name ends at the
// colon, so "vnc:size=800x600" is reported as "vnc", and "wayland:option" makes the missing
// Wayland display the answer even though ":5" is set. Empty strings count as unset.
const WhereCase kWhereCases[] = {
    {"XDisplay", {nullptr, nullptr, nullptr, ":5", nullptr}, {}, "the display \":5\""},
    {"DisplayOptionBeforeTheVariable",
     {nullptr, nullptr, nullptr, ":5", nullptr},
     {"-display", ":7"},
     "the display \":7\""},
    {"WaylandAlone",
     {nullptr, nullptr, "wayland-1", nullptr, nullptr},
     {},
     "the display \"wayland-1\""},
    {"BothIsX11First", {nullptr, nullptr, "wayland-1", ":5", nullptr}, {}, "the display \":5\""},
    {"WaylandNamedWithoutItsDisplay",
     {nullptr, nullptr, nullptr, ":5", "wayland:option"},
     {},
     "the display (WAYLAND_DISPLAY is not set)"},
    {"PlatformOptionBeforeTheVariable",
     {nullptr, nullptr, "wayland-1", ":5", "wayland"},
     {"-platform", "xcb"},
     "the display \":5\""},
    {"OtherPlatform",
     {nullptr, nullptr, nullptr, ":5", "vnc:size=800x600"},
     {},
     "the platform \"vnc\""},
    {"Nothing",
     {nullptr, nullptr, nullptr, "", ""},
     {},
     "the display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
};

class Where : public ::testing::TestWithParam<WhereCase> {};

TEST_P(Where, NamesWhatQtWillTryInTheWordsOfTheEnvironment) {
  const WhereCase& c = GetParam();
  std::vector<std::string> strings = {"quenda-stapelo"};
  strings.insert(strings.end(), c.arguments.begin(), c.arguments.end());
  EXPECT_EQ(WhereQtLooks(c.environment, strings), c.where);
}

INSTANTIATE_TEST_SUITE_P(Cases, Where, ::testing::ValuesIn(kWhereCases),
                         [](const ::testing::TestParamInfo<WhereCase>& test) {
                           return std::string(test.param.name);
                         });

}  // namespace
}  // namespace forms::qt::life
