// SPDX-License-Identifier: GPL-3.0-or-later
// The game's random numbers: a small 64-bit generator that reseeds from a clock.
#pragma once

#include <cstdint>
#include <functional>

#include "forms/forms.h"

namespace forms {

class ClockSeededRandom final : public Random {
 public:
  // The clock returns ticks of any unit; only that they change over time matters.
  using Clock = std::function<std::uint64_t()>;

  explicit ClockSeededRandom(Clock clock);

  // Mixes the clock into the current state rather than replacing the state with it: two calls in
  // the same clock tick would otherwise restart the same sequence of numbers.
  void Randomize() override;
  // One of the 2^24 values k / 2^24, k = 0 .. 2^24 - 1: exact in single precision, never 1.
  float Rnd() override;

 private:
  std::uint64_t NextBits();

  Clock clock_;
  std::uint64_t state_;
};

// The number the generator turns 24 random bits into; shared with tests that walk all of them.
constexpr float kRndStep = 1.0f / 16777216.0f;
constexpr float RndFromBits(std::uint32_t bits24) {
  return static_cast<float>(bits24) * kRndStep;
}

}  // namespace forms
