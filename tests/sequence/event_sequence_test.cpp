// SPDX-License-Identifier: GPL-3.0-or-later
// The game window under random sequences of every kind of event, checked after each one. A
// failure prints its seed and the shortest sequence found; QUENDA_SEQUENCE_SEED replays one seed
// and QUENDA_SEQUENCE_EVENTS sets how many events each seed draws.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "event_sequence.h"
#include "tests/rules/game_access.h"
#include "ui/frm_main.h"

namespace sequence {
namespace {

// The budget: enough events for whole games, small enough that the sanitizer run of the suite
// stays well under a minute.
constexpr int kEventsPerSeed = 6000;
constexpr int kSeedsPerGroup = 4;
constexpr int kGroups = 4;

int EventsPerSeed() {
  const char* events = std::getenv("QUENDA_SEQUENCE_EVENTS");
  return events != nullptr ? std::atoi(events) : kEventsPerSeed;
}

void Play(std::uint64_t seed) {
  std::cout << "sequence seed " << seed << std::endl;  // before the run, in case it crashes
  std::string report;
  EXPECT_FALSE(RunSeed(seed, EventsPerSeed(), report)) << report;
}

class RandomEvents : public ::testing::TestWithParam<int> {};

TEST_P(RandomEvents, KeepEveryRuleAfterEveryEvent) {
  if (const char* seed = std::getenv("QUENDA_SEQUENCE_SEED")) {
    if (GetParam() == 0) Play(std::strtoull(seed, nullptr, 10));
    return;
  }
  for (int i = 0; i < kSeedsPerGroup; ++i)
    Play(static_cast<std::uint64_t>(GetParam() * kSeedsPerGroup + i + 1));
}

INSTANTIATE_TEST_SUITE_P(SeedGroups, RandomEvents, ::testing::Range(0, kGroups));

// The harness's own check: a fault planted in the board the moment a game's first piece is
// on it is found at that event, the same way on every run, and shrinks to the two events that
// lead there: a New, by click or shortcut, and the tick that places the piece.
TEST(RandomEventsHarness, FindsAPlantedFaultAndShrinksItToTheEventsThatCauseIt) {
  const Sabotage plant = [](ui::FrmMain& frm) {
    if (frm.Game().Running() && !frm.Game().FirstPiece())
      rules::testing::GameAccess(frm.Game()).Board()(1, 1).Color = 3;
  };
  const std::vector<Event> events = Draw(11, 3000);
  const std::optional<Break> first = RunEvents(events, plant);
  ASSERT_TRUE(first.has_value());
  EXPECT_NE(first->message.find("colour 0"), std::string::npos) << first->message;
  const std::optional<Break> again = RunEvents(events, plant);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->index, first->index);

  std::vector<Event> failing(events.begin(),
                             events.begin() + static_cast<std::ptrdiff_t>(first->index) + 1);
  const std::vector<Event> shortest = Shrink(failing, 2000, plant);
  ASSERT_EQ(shortest.size(), 2u);
  EXPECT_TRUE(shortest[0].kind == Kind::Click || shortest[0].kind == Kind::Shortcut);
  EXPECT_EQ(shortest[0].value, 0) << "New";
  EXPECT_TRUE(shortest[1].kind == Kind::Tick || shortest[1].kind == Kind::Wait);
  EXPECT_FALSE(RunEvents(events).has_value())
      << "without the fault the same events keep every rule";
}

}  // namespace
}  // namespace sequence
