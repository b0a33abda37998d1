// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/clock_random.h"

#include <utility>

namespace forms {
namespace {

// SplitMix64's finaliser: every input bit affects every output bit.
std::uint64_t Mix(std::uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Odd, so adding it repeatedly takes the state through all 2^64 values before one recurs.
constexpr std::uint64_t kGolden = 0x9E3779B97F4A7C15ull;

}  // namespace

// Needs clock_ declared before state_, because the seed calls it.
ClockSeededRandom::ClockSeededRandom(Clock clock)
    : clock_(std::move(clock)), state_(Mix(clock_())) {}

void ClockSeededRandom::Randomize() {
  state_ = Mix(NextBits() ^ Mix(clock_() + kGolden));
}

float ClockSeededRandom::Rnd() {
  // Keeps the top 24 bits: a float holds them exactly, where more could round up to 1.
  return RndFromBits(static_cast<std::uint32_t>(NextBits() >> 40));
}

std::uint64_t ClockSeededRandom::NextBits() {
  state_ += kGolden;
  return Mix(state_);
}

}  // namespace forms
