// Every fractional value the game turns into a whole number is rounded to the nearest integer,
// halves to even. The odds of the piece types depend on it, so there is exactly one helper.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace forms {

inline int RoundHalfEven(double value) {
  double whole = std::floor(value);
  const double fraction = value - whole;
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  return static_cast<int>(whole);
}

// The game keeps coordinates and counters in 16 bits and computes in int; values that reach the
// data are narrowed here, saturating rather than wrapping.
inline std::int16_t ToInt16(int value) {
  constexpr int kMin = std::numeric_limits<std::int16_t>::min();
  constexpr int kMax = std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(value < kMin ? kMin : (value > kMax ? kMax : value));
}

// Plain decimal text, no leading or trailing space.
inline std::string DecimalText(int value) {
  return std::to_string(value);
}

}  // namespace forms
