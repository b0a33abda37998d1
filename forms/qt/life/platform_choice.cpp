// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/life/platform_choice.h"

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace forms::qt::life {
namespace {

// Decides from the environment and the program's arguments whether QApplication gets an extra
// platform option, and words the place where Qt will look for a display. ProcessEnvironment takes
// the variables once, and the other functions work only on that snapshot and the argument list. A
// platform the user named stops the choice before the session is looked at. An empty variable
// mostly counts as unset, through IsSet.
bool IsSet(const char* value) {
  return value != nullptr && *value != '\0';
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// XDG_CURRENT_DESKTOP is a colon-separated list, such as "ubuntu:GNOME".
bool IsGnome(const char* current_desktop) {
  if (!IsSet(current_desktop)) return false;
  std::string_view rest(current_desktop);
  while (true) {
    // Whole entries are compared: "ubuntu:GNOME" gives colon 6, "ubuntu" fails, seven characters
    // go and "GNOME" matches. In the last entry find returns npos, so substr takes all that is
    // left.
    const std::size_t colon = rest.find(':');
    if (EqualsIgnoringCase(rest.substr(0, colon), "GNOME")) return true;
    if (colon == std::string_view::npos) return false;
    rest.remove_prefix(colon + 1);
  }
}

// Qt reads "-platform NAME" and "--platform NAME"; our own parser takes "=NAME" as well.
bool NamesPlatform(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    std::string_view argument(arguments[i]);
    // Dropping one dash lets a single pair of tests cover both spellings.
    if (argument.starts_with("--")) argument.remove_prefix(1);
    if (argument == "-platform" || argument.starts_with("-platform=")) return true;
  }
  return false;
}

// The value of Qt's option -name (or --name) in the arguments, if given, as Qt reads it: the next
// argument.
std::string OptionValue(const std::vector<std::string>& arguments, std::string_view name) {
  const std::string single = "-" + std::string(name);
  const std::string dashed = "-" + single;
  // Stops one short of the end, so an option that comes last without a value yields an empty
  // string instead of a read past the vector.
  for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
    if (arguments[i] == single || arguments[i] == dashed) return arguments[i + 1];
  return {};
}

std::string Quoted(const char* text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

std::vector<std::string> PlatformArguments(const PlatformEnvironment& environment,
                                           const std::vector<std::string>& arguments) {
  if (IsSet(environment.qt_platform) || NamesPlatform(arguments)) return {};
  // Qt itself takes either of these as a Wayland session.
  const bool wayland_session =
      IsSet(environment.wayland_display) ||
      std::string_view(environment.session_type ? environment.session_type : "") == "wayland";
  // Without DISPLAY there is no X server to prefer, so Qt is left to its own choice.
  if (!wayland_session || !IsSet(environment.display) || !IsGnome(environment.current_desktop))
    return {};
  // Qt tries the platforms in turn: should the X display not answer, the game still opens, on
  // Wayland.
  return {"-platform", "xcb;wayland"};
}

PlatformEnvironment ProcessEnvironment() {
  // Filled by position, and all fields have the same type, so this order must follow the struct's.
  // The pointers belong to the environment and may dangle once a variable is changed.
  return {std::getenv("XDG_CURRENT_DESKTOP"), std::getenv("XDG_SESSION_TYPE"),
          std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), std::getenv("QT_QPA_PLATFORM")};
}

std::string NamedPlatform(const PlatformEnvironment& environment,
                          const std::vector<std::string>& arguments) {
  std::string platform = OptionValue(arguments, "platform");
  if (platform.empty() && environment.qt_platform != nullptr) platform = environment.qt_platform;
  // Without a colon find gives npos and the whole name stays, so "xcb;wayland" still starts with
  // "xcb" below.
  return platform.substr(0, platform.find(':'));
}

std::string WhereQtLooks(const PlatformEnvironment& environment,
                         const std::vector<std::string>& arguments) {
  const std::string platform = NamedPlatform(environment, arguments);
  const std::string option_display = OptionValue(arguments, "display");
  const char* wayland = IsSet(environment.wayland_display) ? environment.wayland_display : nullptr;
  // May point into option_display, which therefore has to live until the return.
  const char* x11 = !option_display.empty()      ? option_display.c_str()
                    : IsSet(environment.display) ? environment.display
                                                 : nullptr;
  // With no platform named and both displays set, the X display is the one reported.
  if (platform.starts_with("wayland") || (platform.empty() && wayland != nullptr && x11 == nullptr))
    return "the display " + (wayland == nullptr ? "(WAYLAND_DISPLAY is not set)" : Quoted(wayland));
  if (!platform.empty() && !platform.starts_with("xcb"))
    return "the platform " + Quoted(platform.c_str());
  if (x11 == nullptr) return "the display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
  return "the display " + Quoted(x11);
}

}  // namespace forms::qt::life
