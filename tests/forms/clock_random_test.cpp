// SPDX-License-Identifier: GPL-3.0-or-later
#include "forms/clock_random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace forms {
namespace {

// Checks a random number source seeded from a clock that is passed in as a callable, so each test
// decides what time the generator sees. RndFromBits is tested alone at its ends and its middle.
// The other tests build a ClockSeededRandom, draw from it with Rnd, directly or through Draw, and
// reseed it with Randomize. They compare runs of several numbers, so that one chance match does
// not decide a result.
std::vector<float> Draw(Random& random, int count) {
  std::vector<float> numbers;
  for (int i = 0; i < count; ++i) numbers.push_back(random.Rnd());
  return numbers;
}

TEST(RndFromBits, SpansZeroToJustBelowOne) {
  EXPECT_EQ(RndFromBits(0), 0.0f);
  EXPECT_LT(RndFromBits(0xFFFFFF), 1.0f);
  EXPECT_EQ(RndFromBits(0xFFFFFF), 1.0f - 1.0f / 16777216.0f);
  EXPECT_EQ(RndFromBits(0x800000), 0.5f);
}

TEST(ClockSeededRandom, EveryNumberIsAMultipleOfTheStepInZeroToOne) {
  std::uint64_t ticks = 0;
  ClockSeededRandom random([&ticks] { return ticks++; });
  std::array<int, 8> eighths{};
  constexpr int kDraws = 1 << 16;
  for (int i = 0; i < kDraws; ++i) {
    if (i % 1000 == 0) random.Randomize();
    const float r = random.Rnd();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    // Scaling by 2^24 only shifts the exponent, so nothing is rounded here; a number off the grid
    // would lose its fraction in the cast and differ.
    const float scaled = r * 16777216.0f;
    ASSERT_EQ(scaled, static_cast<float>(static_cast<std::uint32_t>(scaled))) << r;
    ++eighths[static_cast<std::size_t>(r * 8.0f)];
  }
  // A coarse look at uniformity: each eighth holds its share within a few percent.
  for (int count : eighths) {
    // An even share is 65536 / 8 = 8192, so each count must lie strictly between 7372 and 9011.
    EXPECT_GT(count, kDraws / 8 * 9 / 10);
    EXPECT_LT(count, kDraws / 8 * 11 / 10);
  }
}

TEST(ClockSeededRandom, TwoReseedsInOneClockTickDoNotRepeatTheNumbers) {
  // The clock stands still at 42, so a seed made from the time alone would give the same eight
  // numbers twice.
  ClockSeededRandom random([] { return std::uint64_t{42}; });
  random.Randomize();
  const std::vector<float> first = Draw(random, 8);
  random.Randomize();
  const std::vector<float> second = Draw(random, 8);
  EXPECT_NE(first, second);
}

TEST(ClockSeededRandom, SameClockAndSameCallsGiveTheSameNumbers) {
  auto run = [] {
    std::uint64_t ticks = 1000;
    ClockSeededRandom random([&ticks] { return ticks += 7; });
    std::vector<float> numbers = Draw(random, 3);
    random.Randomize();
    random.Randomize();
    const std::vector<float> more = Draw(random, 5);
    numbers.insert(numbers.end(), more.begin(), more.end());
    return numbers;
  };
  EXPECT_EQ(run(), run());
}

TEST(ClockSeededRandom, ReseedingAtAnotherClockTimeGivesOtherNumbers) {
  std::uint64_t ticks_a = 5;
  std::uint64_t ticks_b = 5;
  ClockSeededRandom a([&ticks_a] { return ticks_a; });
  ClockSeededRandom b([&ticks_b] { return ticks_b; });
  EXPECT_EQ(Draw(a, 4), Draw(b, 4));
  // Up to here both generators agree; only this clock moves before both reseed, so the time alone
  // explains the difference.
  ticks_a = 6;
  a.Randomize();
  b.Randomize();
  EXPECT_NE(Draw(a, 4), Draw(b, 4));
}

}  // namespace
}  // namespace forms
