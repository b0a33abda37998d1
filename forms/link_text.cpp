// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/link_text.h"

namespace forms {
namespace {

// Unlike std::isspace, independent of the locale and defined for negative char values.
bool Blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

std::string LinkText(std::string_view link) {
  while (!link.empty() && Blank(link.front())) link.remove_prefix(1);
  while (!link.empty() && Blank(link.back())) link.remove_suffix(1);
  std::string text(link);
  const std::size_t colon = text.find(':');
  // A leading colon has no scheme before it, so blanks after it stay.
  if (colon != std::string::npos && colon > 0) {
    std::size_t rest = colon + 1;
    while (rest < text.size() && Blank(text[rest])) ++rest;
    // With "mailto: a", colon is 6 and rest 8, so one character goes.
    text.erase(colon + 1, rest - colon - 1);
  }
  return text;
}

}  // namespace forms
