// SPDX-License-Identifier: GPL-3.0-or-later
// Every fractional value the game turns into a whole number is rounded to the nearest integer,
// halves to even. The odds of the piece types depend on it, so there is exactly one helper.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace forms {

inline int RoundHalfEven(double value) {
  // Adding and taking away 1.5 * 2^52 leaves a double rounded to a whole number, halves to even,
  // in the default rounding mode; it costs two additions and no branch on the value, which
  // matters for the thousands of pixel coordinates a redraw converts.
  constexpr double kShift = 6755399441055744.0;
  constexpr double kIntLimit = 2147483648.0;
  if (std::fabs(value) < kIntLimit) return static_cast<int>((value + kShift) - kShift);
  return value < 0 ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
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
