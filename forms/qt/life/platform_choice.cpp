// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/qt/life/platform_choice.h"

#include <cstdlib>
#include <string_view>

namespace forms::qt::life {
namespace {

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
    if (argument.starts_with("--")) argument.remove_prefix(1);
    if (argument == "-platform" || argument.starts_with("-platform=")) return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> PlatformArguments(const PlatformEnvironment& environment,
                                           const std::vector<std::string>& arguments) {
  if (IsSet(environment.qt_platform) || NamesPlatform(arguments)) return {};
  // Qt itself takes either of these as a Wayland session.
  const bool wayland_session =
      IsSet(environment.wayland_display) ||
      std::string_view(environment.session_type ? environment.session_type : "") == "wayland";
  if (!wayland_session || !IsSet(environment.display) || !IsGnome(environment.current_desktop))
    return {};
  // Qt tries the platforms in turn: should the X display not answer, the game still opens, on
  // Wayland.
  return {"-platform", "xcb;wayland"};
}

std::vector<std::string> PlatformArguments(const std::vector<std::string>& arguments) {
  const PlatformEnvironment environment = {
      std::getenv("XDG_CURRENT_DESKTOP"), std::getenv("XDG_SESSION_TYPE"),
      std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"), std::getenv("QT_QPA_PLATFORM")};
  return PlatformArguments(environment, arguments);
}

}  // namespace forms::qt::life
